// upgrade_base: a database of the first version is brought to the current
// tables (less what the old TYPE= statements cannot create on MariaDB), the
// marker steps run once, step B at every start, and only real failures are
// logged.
#include "data/schema.h"
#include "data/private_server_grant.h"
#include "data/schema_upgrade.h"
#include "shell/language.h"
#include "data/sql_runner.h"
#include "data/url_templates_v49.h"
#include "shell/settings.h"
#include "shell/settings_catalogue.h"
#include "tests/data/data_test_support.h"
#include "tests/data/upgrade_fixture.h"
#include "tests/support/private_server_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace corvane::test {
namespace CORVANE_TU {

// The tables of the first version. The list converts all of them but races
// to MyISAM, so those may come as InnoDB.
const char* const kFirstVersion[] = {
    "CREATE TABLE bookmarks (id bigint(20) NOT NULL auto_increment, b_group varchar(2048) default NULL, "
    "b_name varchar(256) default NULL, b_lon double default NULL, b_lat double default NULL, b_level int(11) default NULL, "
    "PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=cp1251",
    "CREATE TABLE gps_coords (id bigint(20) NOT NULL auto_increment, id_obj bigint(20) default NULL, "
    "`datetime` timestamp NULL default NULL, `date` date default NULL, `time` time default NULL, lat double default NULL, "
    "lon double default NULL, height bigint(20) default NULL, speed bigint(20) default NULL, message bigint(20) default NULL, "
    "PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=cp1251",
    "CREATE TABLE gps_objects (id bigint(20) NOT NULL auto_increment, id_obj bigint(20) default NULL, "
    "name varchar(256) default NULL, object_type int(11) default NULL, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=cp1251",
    "CREATE TABLE laidroutes (id bigint(20) NOT NULL auto_increment, l_group varchar(2048) default NULL, "
    "l_name varchar(256) default NULL, l_date date default NULL, l_time time default NULL, l_len double default NULL, "
    "l_color int(20) default NULL, l_route longblob, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=cp1251",
    "CREATE TABLE primitives (id bigint(20) NOT NULL auto_increment, name varchar(128) default NULL, block longblob, "
    "PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=cp1251",
    "CREATE TABLE races (id bigint(20) NOT NULL auto_increment, `begin` datetime default NULL, `end` datetime default NULL, "
    "length double default NULL, length_r double default NULL, speed float default NULL, speed_sr float default NULL, "
    "path float default NULL, hours float default NULL, fuel float default NULL, id_coords bigint(20) default NULL, "
    "data longblob, PRIMARY KEY (id)) ENGINE=MyISAM DEFAULT CHARSET=cp1251",
    "INSERT INTO gps_objects (id_obj, name, object_type) VALUES (17, 'Камаз', 2)",
    "INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message) VALUES (17, '2009-05-01', '10:20:30', 55.1, 59.6, 40, 255)",
    "INSERT INTO races (`begin`, length, id_coords) VALUES ('2009-05-01 08:00:00', 1.5, 3)",
    "INSERT INTO primitives (name, block) VALUES ('Контур', 'x')",
};

// The statements that name the engine TYPE=...: MariaDB rejects them.
const QList<int> kTypeStatements = {13, 29, 30, 44, 45, 48, 49, 50, 55, 60};

// name, type, default, nullability, extra and collation of every column, by table.
QMap<QString, QStringList> layout(QSqlDatabase db, const QString& schema)
{
    QMap<QString, QStringList> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT TABLE_NAME, CONCAT_WS('|', COLUMN_NAME, COLUMN_TYPE, IFNULL(COLUMN_DEFAULT, '-'), "
                          "IS_NULLABLE, EXTRA, IFNULL(COLLATION_NAME, '-')) FROM information_schema.COLUMNS "
                          "WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME, ORDINAL_POSITION")
               .arg(schema));
    while (q.next())
        out[q.value(0).toString()] << q.value(1).toString();
    return out;
}

class UpgradeTest : public UpgradeFixture {
protected:
    void SetUp() override
    {
        UpgradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        hooks.applyTileTemplates49 = [this](Settings& s) {
            ++templateUpdates;
            EXPECT_EQ(s.schemaVersion, 49);
        };
        hooks.cacheFolderNames = {QStringLiteral("GoogleSat"), QStringLiteral("YandexMap")};
    }

    void createFirstVersion()
    {
        for (const char* sql : kFirstVersion)
            execOk(db(), QString::fromUtf8(sql));
    }

    void createCurrent()
    {
        QSqlDatabase connection = db();
        ASSERT_TRUE(createSchema(connection).ok());
    }

    UpgradeReport upgrade()
    {
        SchemaUpgrade upgrade(runner, settings, hooks, [this](const QString& line, bool) { logged << line; });
        upgrade.upgrade_base();
        return upgrade.report();
    }

    int templateUpdates = 0;
    QStringList logged;
};

TEST_F(UpgradeTest, FirstVersionGetsTheDocumentedColumnsAndMarker)
{
    createFirstVersion();
    const UpgradeReport report = upgrade();
    EXPECT_TRUE(report.stepA);
    EXPECT_TRUE(report.stepC);
    EXPECT_EQ(settings.schemaVersion, 49);
    EXPECT_EQ(savedMarkers, (QList<int>{26, 49}));
    EXPECT_EQ(templateUpdates, 1);

    // The tables a created database has, apart from those that only the
    // TYPE= statements would make.
    QSqlDatabase connection = db();
    const QMap<QString, QStringList> upgraded = layout(connection, dbName());
    EXPECT_EQ(upgraded.keys(), (QStringList{"bookmarks", "gps_coords", "gps_objects", "granted", "laidroutes",
                                            "primitives", "races", "s_plan", "schedule_groups", "schedule_inter",
                                            "sgroups_objects"}));

    // Each of them with the columns of a created database; gps_objects keeps
    // imei before status.
    execOk(connection, QStringLiteral("CREATE DATABASE `%1_new` DEFAULT CHARACTER SET cp1251").arg(dbName()));
    {
        const QStringList statements = schemaStatements(dbName() + QStringLiteral("_new"));
        for (const QString& s : statements)
            execOk(connection, s);
    }
    QMap<QString, QStringList> created = layout(connection, dbName() + QStringLiteral("_new"));
    execOk(connection, QStringLiteral("DROP DATABASE `%1_new`").arg(dbName()));
    QStringList& objects = created[QStringLiteral("gps_objects")];
    const qsizetype status = objects.indexOf(QStringLiteral("status|longblob|NULL|YES||-"));
    ASSERT_GE(status, 0);
    objects.swapItemsAt(status, status + 1);
    for (auto it = upgraded.begin(); it != upgraded.end(); ++it)
        EXPECT_EQ(it.value(), created.value(it.key())) << it.key().toStdString();

    // All MyISAM now; rows kept; new columns have their defaults; old columns gone.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT DISTINCT ENGINE FROM information_schema.TABLES "
                                                "WHERE TABLE_SCHEMA = DATABASE()")),
              QStringList{QStringLiteral("MyISAM")});
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT_WS('|', id_obj, date, time, contr, angle, `system`) "
                                                "FROM gps_coords")),
              QStringList{QStringLiteral("17|2009-05-01|10:20:30|NOP|-1|0")});
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT_WS('|', id_obj, id_group, name, active) FROM gps_objects")),
              QStringList{QStringLiteral("17|1|Камаз|1")});
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT_WS('|', `begin`, length, smena, `signal`) FROM races")),
              QStringList{QStringLiteral("2009-05-01 08:00:00|1.5|1|0")});
    EXPECT_EQ(column(connection, QStringLiteral("SELECT comment FROM primitives")), QStringList{QStringLiteral("Контур")});

    // The two seeded groups.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT name FROM schedule_groups")), QStringList{QStringLiteral("Группа 1")});
    EXPECT_EQ(column(connection, QStringLiteral("SELECT name FROM sgroups_objects")), QStringList{QStringLiteral("Все объекты")});

    // What failed is logged: the engine of two tables the first version did
    // not have, the TYPE= statements and those on the tables they would have made.
    const QList<int> missingTables = {4, 6, 51, 52, 53, 54, 56, 57, 58, 61, 62, 67, 68, 69};
    QList<int> expected = kTypeStatements + missingTables;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(report.failed, expected);
    // The TYPE= statements are skipped without a log line; the others are logged.
    EXPECT_EQ(logged.size(), missingTables.size()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged.value(0).contains(QStringLiteral("команда 4 "))) << logged.value(0).toStdString();
    for (int no : kTypeStatements)
        EXPECT_FALSE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("команда %1 ").arg(no))) << no;

    // The tile cache folders, two digits per zoom level.
    for (const char* name : {"GoogleSat", "YandexMap"}) {
        for (const char* zoom : {"01", "09", "24"})
            EXPECT_TRUE(QDir(hooks.cacheRoot + QLatin1String(name) + QLatin1Char('/') + QLatin1String(zoom)).exists());
    }
    EXPECT_FALSE(QDir(hooks.cacheRoot + QStringLiteral("GoogleSat/25")).exists());
}

TEST_F(UpgradeTest, SecondStartRunsStepBOnlyAndLogsNothing)
{
    createFirstVersion();
    upgrade();
    savedMarkers.clear();
    templateUpdates = 0;
    logged.clear();
    execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (name) VALUES ('Своя')"));

    const UpgradeReport report = upgrade();
    EXPECT_FALSE(report.stepA);
    EXPECT_FALSE(report.stepC);
    EXPECT_TRUE(savedMarkers.isEmpty());
    EXPECT_EQ(templateUpdates, 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.failed.isEmpty());
    // Step B ran: its statements, and no second seed row.
    EXPECT_TRUE(report.alreadyThere.contains(71));
    EXPECT_TRUE(report.alreadyThere.contains(90));
    EXPECT_EQ(column(db(), QStringLiteral("SELECT name FROM sgroups_objects ORDER BY id")),
              (QStringList{QStringLiteral("Все объекты"), QStringLiteral("Своя")}));
}

// A look at the cache folders begun earlier at the start spares step B its
// own when it found them all; when it did not (or there was none), step B
// makes them, and a folder that cannot be made still fails the upgrade.
TEST_F(UpgradeTest, StepBLeavesTheCacheFoldersToAnEarlierLookThatFoundThemAll)
{
    createCurrent();
    struct Case {
        const char* what;
        std::optional<bool> earlierLook;  // none: no look was begun
        bool made;
    };
    const Case cases[] = {
        {"the earlier look found them all", true, false},
        {"the earlier look could not make one", false, true},
        {"no earlier look", std::nullopt, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir(hooks.cacheRoot).removeRecursively()) << c.what;
        int asked = 0;
        hooks.cacheFoldersMade = nullptr;
        if (c.earlierLook)
            hooks.cacheFoldersMade = [&asked, made = *c.earlierLook] {
                ++asked;
                return made;
            };
        upgrade();
        EXPECT_EQ(asked, c.earlierLook ? 1 : 0) << c.what;
        EXPECT_EQ(QDir(hooks.cacheRoot + QStringLiteral("YandexMap/24")).exists(), c.made) << c.what;
    }

    ASSERT_TRUE(QDir(hooks.cacheRoot).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(hooks.cacheRoot + QStringLiteral("GoogleSat")));
    QFile blocker(hooks.cacheRoot + QStringLiteral("GoogleSat/07"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    hooks.cacheFoldersMade = [] { return false; };
    SchemaUpgrade upgrade(runner, settings, hooks, [](const QString&, bool) {});
    EXPECT_THROW(upgrade.upgrade_base(), std::runtime_error);
}

TEST_F(UpgradeTest, AStartLogsInAFewTimesNotOncePerStatement)
{
    // Every log-in costs a round trip to a networked server; the ninety
    // statements of a first upgrade share their range's connection.
    auto connections = [this] {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Connections'")) && q.next() ? q.value(1).toLongLong()
                                                                                          : -1;
    };
    createFirstVersion();
    const qint64 before = connections();
    const UpgradeReport report = upgrade();
    const qint64 opened = connections() - before;
    EXPECT_GT(report.applied.size(), 50);
    EXPECT_GT(opened, 0);
    EXPECT_LE(opened, 20) << "log-ins for one upgrade";
}

TEST_F(UpgradeTest, CurrentDatabaseFailsOnlyOnTheTypeStatements)
{
    createCurrent();
    const UpgradeReport report = upgrade();
    EXPECT_EQ(report.failed, kTypeStatements);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();  // a new database logs nothing
    // Redefining columns with their own definitions succeeds.
    for (int no : {12, 20, 21, 22, 34})
        EXPECT_TRUE(report.applied.contains(no)) << no;
    EXPECT_TRUE(report.skipped.contains(73));  // no grant on a networked server
}

// The program runs the statements from its named texts, which keep the
// earlier versions' wording with the bare reserved column names.
TEST_F(UpgradeTest, NamedTextsOfTheProgramFailOnlyOnTheTypeStatements)
{
    hooks.text = [](int n, const QString& russian) {
        const QString t = restr(n);
        return t.isEmpty() ? russian : t;
    };
    ASSERT_TRUE(restr(276).contains(QStringLiteral("ADD signal ")));  // as the named text has it
    createCurrent();
    const UpgradeReport report = upgrade();
    EXPECT_EQ(report.failed, kTypeStatements);
    for (int no : {24, 76})  // the column is there already, not a syntax error
        EXPECT_TRUE(report.alreadyThere.contains(no)) << no;
}

TEST_F(UpgradeTest, MarkerTwentySixRunsStepCOnce)
{
    createCurrent();
    settings.schemaVersion = 26;
    UpgradeReport report = upgrade();
    EXPECT_FALSE(report.stepA);
    EXPECT_TRUE(report.stepC);
    EXPECT_EQ(templateUpdates, 1);
    EXPECT_EQ(savedMarkers, QList<int>{49});
    EXPECT_TRUE(report.failed.isEmpty());
    report = upgrade();
    EXPECT_FALSE(report.stepC);
    EXPECT_EQ(templateUpdates, 1);
}

TEST_F(UpgradeTest, StepCWritesTheThirtyTemplatesOfMarker49AndNothingElse)
{
    createCurrent();
    settings.schemaVersion = 26;
    hooks.applyTileTemplates49 = nullptr;  // the program's own templates
    // Every template row holds something old; the rows that are never rewritten too.
    for (const UrlTemplate49& t : urlTemplates49())
        settings.*(t.field) = QStringLiteral("old");
    settings.peopleMapUrl = QStringLiteral("old people");
    const Settings before = settings;

    upgrade();

    QList<int> changed;
    for (const SettingEntry& e : settingsCatalogue()) {
        const bool same = std::visit([&](auto member) { return before.*member == settings.*member; }, e.member);
        if (!same)
            changed << e.row;
    }
    QList<int> expected = {131};  // the marker
    for (const char* name : {"googleSatUrl", "googleHybridUrl", "googleMapUrl", "googleReliefUrl", "wikipediaLayerUrl",
                             "photoLayerUrl", "panoramioKmlUrl", "yandexSatUrl", "yandexHybridUrl", "yandexMapUrl",
                             "yahooSatUrl", "yahooHybridUrl", "yahooMapUrl", "kosmosnimkiSatUrl", "kosmosnimkiMapUrl",
                             "virtualEarthSatUrl", "virtualEarthMapUrl", "mailRuSatUrl", "mailRuMapUrl",
                             "osmMapsurferUrl", "osmCycleUrl", "osmMapnikUrl", "wikimapiaMapUrl", "wikimapiaHybridUrl",
                             "wikimapiaVectorUrl", "multimapUrl", "reliefUrl", "gurtamUrl", "eAtlasUrl", "navitelUrl"}) {
        const SettingEntry* e = settingByName(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        expected << e->row;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(settings.peopleMapUrl, QStringLiteral("old people"));

    // The paths of marker 49 where they differ from the built-in defaults.
    const struct {
        QString Settings::*field;
        const char* path;
    } paths[] = {
        {&Settings::googleSatUrl, "/kh/v=140&hl=ru&x="},
        {&Settings::googleHybridUrl, "/vt?v=w2t.999&hl=ru&x="},
        {&Settings::googleMapUrl, "/vt?v=w2.999&hl=ru&x="},
        {&Settings::googleReliefUrl, "/vt?v=w2p.999&hl=ru&x="},
        {&Settings::wikipediaLayerUrl, "/mapslt?lyrs=org.wikipedia.ru&x="},
        {&Settings::photoLayerUrl, "/mapslt?lyrs=com.panoramio.all|tag:piles&x="},
        {&Settings::yandexSatUrl, "/tiles?l=sat&v=3.113.0&x="},
        {&Settings::yandexHybridUrl, "/tiles?l=skl&v=2.45.0&x="},
        {&Settings::yandexMapUrl, "/tiles?l=map&v=2.58.7&x="},
        {&Settings::yahooSatUrl, "/ae/ximg?v=1.9&t=a&s=256&r=1&x="},
        {&Settings::kosmosnimkiSatUrl,
         "/TileSender.ashx?ModeKey=tile&MapName=22338EABAC5F43F6A370637CB2227D15&LayerName=C9458F2DCB754CEEACC54216C7D1EB0A&x="},
        {&Settings::mailRuMapUrl, "/tiles/scheme/"},
        {&Settings::osmMapsurferUrl, "/tms_r.ashx?"},
        {&Settings::osmCycleUrl, "/cycle"},
    };
    for (const auto& p : paths) {
        const QString value = settings.*(p.field);
        EXPECT_TRUE(value.startsWith(QLatin1String("http://")) && value.endsWith(QLatin1String(p.path)))
            << value.toStdString();
    }
    // The link builders replace the ninth (mail.ru) and eighth (cycle map)
    // character of the address by a server number or letter.
    EXPECT_EQ(settings.mailRuMapUrl.at(8), QLatin1Char('0'));
    EXPECT_TRUE(settings.osmCycleUrl.at(7) >= QLatin1Char('a') && settings.osmCycleUrl.at(7) <= QLatin1Char('c'));
}

TEST_F(UpgradeTest, EmptyGroupTableGetsItsSeedInTheCurrentLanguage)
{
    createCurrent();
    settings.schemaVersion = 49;
    hooks.text = [](int restr, const QString& russian) {
        return restr == 353 ? QStringLiteral("All objects") : russian;
    };
    upgrade();
    EXPECT_EQ(column(db(), QStringLiteral("SELECT name FROM sgroups_objects")), QStringList{QStringLiteral("All objects")});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM schedule_groups")), 0);  // step A did not run
}

TEST_F(UpgradeTest, GrantOnThePrivateServerQuotesThePassword)
{
    createCurrent();
    settings.schemaVersion = 49;
    settings.useEmbeddedServer = true;
    settings.dbPassword = QStringLiteral("a\"b'c\\d; DROP DATABASE x");
    SchemaUpgrade upgrade(runner, settings, hooks);
    EXPECT_EQ(upgrade.statementText(73),
              QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO root@\"%\" IDENTIFIED BY \"a\\\"b\\'c\\\\d; DROP DATABASE x\";"));
    upgrade.upgrade_base();
    EXPECT_TRUE(upgrade.report().applied.contains(73));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = 'root' AND Host = '%'")), 1);
    execOk(db(), QStringLiteral("DROP USER root@'%'"));
}

TEST_F(UpgradeTest, AGrantMadeBeforeWithTheSettingsPasswordIsNotSentAgain)
{
    // The stored password tells whether the upgrade sent the grant: it was
    // made with "old" before, the settings hold "new".
    struct Case {
        const char* what;
        bool made;
        const char* madeWith;
        const char* stored;  // whose password root@'%' has afterwards
    };
    const Case cases[] = {
        {"made with the settings' password", true, "new", "old"},
        {"made with another password", true, "other", "new"},
        {"not made", false, "new", "new"},
    };
    createCurrent();
    for (const Case& c : cases) {
        settings.schemaVersion = 49;
        settings.useEmbeddedServer = true;
        settings.dbPassword = QStringLiteral("new");
        ASSERT_TRUE(grantPrivateServerAccess(socketPath(), QStringLiteral("old"))) << c.what;
        hooks.grantMade = c.made;
        hooks.grantMadeWith = QLatin1String(c.madeWith);
        const UpgradeReport report = upgrade();
        EXPECT_TRUE(report.applied.contains(73)) << c.what;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'root' AND Host = '%' "
                                 "AND JSON_VALUE(Priv, '$.authentication_string') = PASSWORD(?)"));
        q.addBindValue(QLatin1String(c.stored));
        ASSERT_TRUE(q.exec() && q.next()) << c.what;
        EXPECT_EQ(q.value(0).toInt(), 1) << c.what;
    }
    execOk(db(), QStringLiteral("DROP USER root@'%'"));
}

TEST_F(UpgradeTest, MissingIndexesOfTheMessageQueriesAreAdded)
{
    createFirstVersion();
    // The column the control points' index needs (step A, skipped here,
    // would have added it).
    execOk(db(), QStringLiteral("ALTER TABLE gps_coords ADD contr varchar(64) DEFAULT 'NOP'"));
    settings.schemaVersion = 49;
    upgrade();
    EXPECT_EQ(column(db(), QStringLiteral("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) FROM "
                                          "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                          "AND TABLE_NAME = 'gps_coords'")),
              QStringList{QStringLiteral("date_time,message_contr,obj_date_time,PRIMARY")});
}

// An installation whose control points' index is an earlier version's
// (message, contr) gets today's columns under the same name, by one ALTER,
// and the next start leaves it alone; a candidate read still walks it.
TEST_F(UpgradeTest, AnEarlierControlPointsIndexIsReplacedOnce)
{
    createCurrent();
    settings.schemaVersion = 49;
    upgrade();
    logged.clear();
    execOk(db(), QStringLiteral("ALTER TABLE gps_coords DROP INDEX message_contr, ADD INDEX message_contr (message, contr)"));
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, message, contr) VALUES (1, 255, 'NOP'), (1, 255, 'NOPE'), "
                                "(1, 255, 'NOP long name'), (2, 255, '-'), (2, 1, 'NOP')"));
    const auto definition = [this] {
        return column(db(), QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME, IFNULL(CONCAT('(', SUB_PART, ')'), '') "
                                           "ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS WHERE "
                                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'gps_coords' "
                                           "AND INDEX_NAME = 'message_contr'"));
    };
    const auto alters = [this] {
        return scalar(db(), QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                           "WHERE VARIABLE_NAME = 'Com_alter_table'"));
    };
    qint64 before = alters();
    upgrade();
    EXPECT_EQ(alters() - before, 1);
    EXPECT_EQ(definition(), QStringList{QStringLiteral("message,contr(7),id")});
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();

    before = alters();
    upgrade();
    EXPECT_EQ(alters() - before, 0);
    EXPECT_EQ(definition(), QStringList{QStringLiteral("message,contr(7),id")});

    // The prefix finds a name only by its first bytes: the rows are still
    // told apart by the whole name.
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_coords FORCE INDEX (message_contr) "
                                          "WHERE contr='NOP' AND message=255 ORDER BY id")),
              QStringList{QStringLiteral("1")});
}

// Step B at every start: on a current database no ALTER or CREATE reaches
// the server (each would only fail, after its synced DDL-log writes) and no
// worker connection is opened for nothing, and a column or table that went
// missing is still put back.
TEST_F(UpgradeTest, StepBRunsOnlyTheStatementsWhoseChangeIsMissing)
{
    auto status = [this](const QString& names) {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN (%1)").arg(names));
        qint64 n = 0;
        while (q.next())
            n += q.value(1).toLongLong();
        return n;
    };
    auto ddlCount = [&status] { return status(QStringLiteral("'Com_alter_table', 'Com_create_table'")); };
    int workers = 0;
    QObject::connect(&runner, &SqlRunner::workerStarted, [&workers] { ++workers; });
    createCurrent();
    settings.schemaVersion = 49;
    upgrade();
    logged.clear();

    qint64 before = ddlCount();
    workers = 0;
    UpgradeReport report = upgrade();
    EXPECT_EQ(ddlCount() - before, 0);
    EXPECT_EQ(workers, 0);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_TRUE(report.applied.isEmpty());
    for (int no = 71; no <= 90; ++no)
        if (no != 73)
            EXPECT_TRUE(report.alreadyThere.contains(no)) << no;
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();

    // One of the four columns of statement 81 and the table of statement 83 gone.
    execOk(db(), QStringLiteral("ALTER TABLE gps_objects DROP prkm2"));
    execOk(db(), QStringLiteral("DROP TABLE s_plan"));
    before = ddlCount();
    report = upgrade();
    EXPECT_EQ(ddlCount() - before, 2);
    EXPECT_TRUE(report.applied.contains(83));
    // Statement 81 as a whole fails on the three columns that are there, as
    // it always has: the column comes back only with a new database.
    EXPECT_TRUE(report.alreadyThere.contains(81));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 's_plan'")),
              1);
    execOk(db(), QStringLiteral("ALTER TABLE gps_objects DROP hard2"));
    report = upgrade();
    EXPECT_TRUE(report.applied.contains(82));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'gps_objects' "
                                          "AND COLUMN_NAME = 'hard2'")),
              1);
}

TEST_F(UpgradeTest, ADatabaseThatIsNotTheProgramsIsNotChanged)
{
    // Another application's database on a shared server, with a settings
    // table of its own called params; and one that is empty.
    struct Case {
        const char* name;
        QStringList tables;
    } const cases[] = {
        {"shop", {"CREATE TABLE params (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, data VARCHAR(100)) ENGINE=MyISAM",
                  "CREATE TABLE goods (id INT PRIMARY KEY, name VARCHAR(50)) ENGINE=MyISAM"}},
        {"messages without objects", {"CREATE TABLE gps_coords (id_obj INT, lat DOUBLE) ENGINE=MyISAM"}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        for (const QString& table : column(db(), "SHOW TABLES"))
            execOk(db(), "DROP TABLE " + table);
        for (const QString& sql : c.tables)
            execOk(db(), sql);
        const QMap<QString, QStringList> before = layout(db(), dbName());
        settings.schemaVersion = 0;
        logged.clear();
        SchemaUpgrade upgrade(runner, settings, hooks, [this](const QString& line, bool) { logged << line; });
        EXPECT_THROW(upgrade.upgrade_base(), std::exception) << c.name;
        EXPECT_EQ(layout(db(), dbName()), before) << c.name;
        EXPECT_EQ(column(db(), "SHOW TABLES").size(), c.tables.size()) << c.name;
        EXPECT_EQ(settings.schemaVersion, 0) << c.name;
        EXPECT_TRUE(savedMarkers.isEmpty()) << c.name;
        EXPECT_TRUE(upgrade.report().applied.isEmpty()) << c.name;
    }
}

// The schema the settings' look has just read is handed to the upgrade:
// its look at whose database it is and step B go by that read alone.
TEST_F(UpgradeTest, TheSchemaHandedOverIsTakenInsteadOfALookOfItsOwn)
{
    createCurrent();
    settings.schemaVersion = 49;
    upgrade();

    // A read of a database without tables: refused, the program's own
    // database behind it notwithstanding.
    hooks.schemaRead = SchemaNames{};
    SchemaUpgrade refused(runner, settings, hooks);
    EXPECT_THROW(refused.upgrade_base(), std::exception);
    EXPECT_TRUE(refused.report().applied.isEmpty());

    // A read that lacks the table of statement 83: that statement is sent
    // (its IF NOT EXISTS lets it pass), the others of step B are not.
    const auto creates = [this] {
        return scalar(db(), QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                           "WHERE VARIABLE_NAME = 'COM_CREATE_TABLE'"));
    };
    SchemaNames read;
    QSqlDatabase connection = db();
    ASSERT_TRUE(readSchemaNames(connection, &read));
    ASSERT_TRUE(read.tables.remove(QStringLiteral("s_plan")));
    hooks.schemaRead = read;
    const auto before = creates();
    const UpgradeReport report = upgrade();
    EXPECT_EQ(creates() - before, 1);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(report.applied, QList<int>{83});
    for (int no = 71; no <= 90; ++no)
        if (no != 73 && no != 83)
            EXPECT_TRUE(report.alreadyThere.contains(no)) << no;
}

TEST_F(UpgradeTest, SeedFailureReachesTheStartUp)
{
    createCurrent();
    settings.schemaVersion = 49;
    // A seed row that cannot be written: the name column refuses it.
    execOk(db(), QStringLiteral("ALTER TABLE sgroups_objects MODIFY name varchar(128) NOT NULL, "
                                "ADD CONSTRAINT no_seed CHECK (name <> 'Все объекты')"));
    SchemaUpgrade upgrade(runner, settings, hooks);
    EXPECT_THROW(upgrade.upgrade_base(), std::exception);
}

}  // namespace
}  // namespace corvane::test
