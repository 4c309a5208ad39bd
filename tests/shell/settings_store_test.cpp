/*
 * Checks how settings are written to and read from the params table, and how SettingsStore
 * combines this with the connection file, the connect step and the user's answers. The earlier
 * tests call saveSettingsRows and loadSettingsRows on a private database. The later ones run
 * load_params and save_params on a store whose host, hooks and balloon answers come from the
 * fixture, then read the outcome from the shared settings and session. Row 158 is left out where
 * changed settings are compared, because loading sets it to true.
 */
#include "shell/cp1251.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/settings_catalogue.h"
#include "shell/settings_codec.h"
#include "shell/settings_store.h"
#include "shell/settings_values.h"
#include "tests/support/private_server_fixture.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The settings table as the program's schema creates it.
constexpr char kCreateParams[] =
    "CREATE TABLE params (`id` bigint(20) NOT NULL AUTO_INCREMENT COMMENT \"id параметра\", "
    "`data` varchar(2048) DEFAULT NULL COMMENT \"Значение параметра\", PRIMARY KEY (`id`)) "
    "ENGINE=MyISAM DEFAULT CHARSET=cp1251 COMMENT=\"Параметры программы\" AUTO_INCREMENT=364";

// A stored text for `e` that differs from its default.
QString otherText(const SettingEntry& e, int variant)
{
    // A second variant gives a second set of values, which lets a test tell an old save from a new
    // one. A boolean has just two values and ignores the variant.
    switch (e.kind) {
    case SettingKind::Text:
        // Cyrillic letters, both kinds of quote and a closing backslash make the value go through
        // cp1251 and through the quoting of the SQL. Row 44 with variant 1 begins with "значение
        // 44/1".
        return QStringLiteral("значение %1/%2 \"'\\").arg(e.row).arg(variant);
    case SettingKind::Bool: {
        bool ok = false;
        return parseSettingBool(QString::fromLatin1(e.defaultText), &ok) ? QStringLiteral("False")
                                                                        : QStringLiteral("True");
    }
    case SettingKind::Byte:
        // The remainder plus 50 stays within 50 to 249, so it fits a byte for any row: row 161
        // with variant 1 gives 162 + 50 = 212.
        return QString::number((e.row + variant) % 200 + 50);
    case SettingKind::Int16:
        // Lies above 32767, so a field read as signed 16-bit would fail. Row 160 with variant 1
        // gives 40161, well below the limit of 65535.
        return QString::number(40000 + e.row + variant);
    case SettingKind::Int32:
        // Negative and too large for 16 bits: row 52 with variant 1 gives -100000 - 364 - 1 =
        // -100365.
        return QString::number(-100000 - e.row * 7 - variant);
    case SettingKind::Int64:
        // Beyond the 32-bit range, so a value narrowed on the way would come back changed.
        return QString::number(5000000000LL + variant);
    case SettingKind::Real:
        // A fraction of 0.25 is exact in binary, so writing the number and parsing it again gives
        // the same value.
        return QString::number(e.row + 0.25 + variant, 'g', 15);
    }
    return QString();
}

// Sets each catalogue field through setSettingText, the same way a loaded text would be. It uses
// EXPECT because a failing ASSERT needs a function that returns void.
Settings changedSettings(int variant = 1)
{
    Settings s;
    for (const SettingEntry& e : settingsCatalogue())
        EXPECT_TRUE(setSettingText(s, e, otherText(e, variant)));
    return s;
}

// Gives each test an empty params table on the private database and a temporary folder for the
// files. The host, the balloon hook and the log sink all report back into the members here, so a
// test can check what the store asked for, showed and logged.
class SettingsStoreDb : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be looked up here before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tmp.isValid());
        exec(QString::fromUtf8(kCreateParams));
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        // A failure leaves this helper but not the calling test, which goes on with its next line;
        // the message therefore names the statement.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    void setRow(int id, const QString& data)
    {
        QSqlQuery q(db());
        // REPLACE goes by the primary key, so a test can set a row whether or not it is already
        // there.
        q.prepare(QStringLiteral("REPLACE INTO params (id, data) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(data);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // The map sorts by id, so firstKey and lastKey give the lowest and highest row whatever order
    // the server returns them in.
    QMap<qint64, QString> rows()
    {
        QMap<qint64, QString> out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT id, data FROM params")));
        while (q.next())
            out.insert(q.value(0).toLongLong(), q.value(1).toString());
        return out;
    }

    void save(const Settings& s)
    {
        QString error;
        ASSERT_TRUE(saveSettingsRows(db(), s, &error, sink())) << error.toStdString();
    }

    Settings load(RowsLoadReport* report = nullptr)
    {
        // Starts from a fresh Settings, so a row that does not load shows its default and not a
        // value left from an earlier load.
        Settings s;
        QString error;
        EXPECT_TRUE(loadSettingsRows(db(), s, report, sink(), &error)) << error.toStdString();
        return s;
    }

    SettingsLogSink sink()
    {
        // The lines of every save and load in a test pile up in one list, so a count of them
        // covers the test from its start.
        return [this](const QString& line, bool) { logLines << line; };
    }

    // A store wired to this test's database, its files in the temporary folder.
    std::unique_ptr<SettingsStore> makeStore()
    {
        auto store = std::make_unique<SettingsStore>(settings, session, balloon, sink());
        store->setParamsFilePath(tmp.filePath(QStringLiteral("params.cip")));
        store->setKeyStorePath(tmp.filePath(QStringLiteral("registry.ini")));
        store->setStartDataPath(tmp.filePath(QStringLiteral("startdata.sql")));
        // Answers for the machine the tests run on, so the outcome does not depend on a server
        // process there.
        store->hooks().mysqlServerRunning = [] { return false; };
        // Has to be set before the store uses the host, whose database() goes through this
        // pointer.
        host.fixture = this;
        store->setHost(&host);
        return store;
    }

    // Answers every balloon with `answer` and records it.
    void answerBalloons(int answer)
    {
        // Takes the place of the user. Calling it again changes the answer for later balloons, but
        // shown keeps its earlier entries until a test clears it.
        balloon.setTestHook([this, answer](const BalloonMessage& m) {
            shown << m;
            return answer;
        });
    }

    static void expectRow(const Settings& got, const Settings& want, const SettingEntry& e)
    {
        EXPECT_EQ(settingText(got, e), settingText(want, e)) << "row " << e.row << " " << e.name;
    }

    // The store's host on this test's database: opening succeeds while the
    // database is open, every database is the program's, unless a test
    // puts in other answers.
    struct Host final : SettingsStoreHost {
        SettingsStoreDb* fixture = nullptr;
        // Left empty, these two give the host's default answer. A test that fills them can refuse
        // and write its reason through the pointer.
        std::function<bool(QString* error)> open;
        std::function<bool(QString* why)> owner;

        QSqlDatabase database() const override { return fixture->db(); }
        bool openLocal(QString* error) override { return open ? open(error) : fixture->db().isOpen(); }
        bool programDatabase(QString* why) override { return owner ? owner(why) : true; }
        void fillBases() override {}
        // Repairs and shutdowns are counted here and not carried out, so the test can go on and
        // look at the state afterwards.
        void repairTables() override { ++fixture->repairs; }
        void shutdown() override { ++fixture->shutdowns; }
    };

    QTemporaryDir tmp;
    Host host;
    QStringList logLines;
    Settings settings;
    Session session;
    MessageBalloon balloon;
    QList<BalloonMessage> shown;
    int shutdowns = 0;
    int repairs = 0;
};

TEST_F(SettingsStoreDb, SaveWritesRows1To364AndLoadReadsThemBack)
{
    const Settings stored = changedSettings();
    // Makes sure that row 158 is stored as false; otherwise the last check would not show that
    // loading changes it.
    ASSERT_FALSE(stored.extendedPositions);
    save(stored);

    QSqlQuery q(db());
    // The id is the primary key, so 364 rows with a lowest id of 1 and a highest of 364 mean that
    // no row in between is missing.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MIN(id), MAX(id) FROM params")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 364);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 364);

    RowsLoadReport report;
    const Settings loaded = load(&report);
    EXPECT_EQ(report.rowsFound, 364);
    EXPECT_EQ(report.rowsLoaded, 364);
    EXPECT_TRUE(report.badRows.isEmpty());
    EXPECT_FALSE(report.plainFormat);
    for (const SettingEntry& e : settingsCatalogue()) {
        if (e.row != 158)
            expectRow(loaded, stored, e);
    }
    EXPECT_EQ(loaded.lastMessageId, 5000000001LL);
    EXPECT_TRUE(loaded.extendedPositions) << "row 158 is always true after loading";
}

TEST_F(SettingsStoreDb, SaveReplacesEveryRowAndDropsRowsOutsideTheCatalogue)
{
    // Puts undecodable text into rows inside the catalogue and into 365 and 999 beyond it.
    // Afterwards just 1 to 364 may remain, and since every text must decode, none of them can
    // still hold "old".
    for (int id : {1, 2, 100, 364, 365, 999})
        setRow(id, QStringLiteral("old"));
    save(Settings{});
    const QMap<qint64, QString> r = rows();
    ASSERT_EQ(r.size(), 364);
    EXPECT_EQ(r.firstKey(), 1);
    EXPECT_EQ(r.lastKey(), 364);
    for (auto it = r.begin(); it != r.end(); ++it)
        ASSERT_TRUE(decodeValue(it.value()).has_value()) << it.key();
}

TEST_F(SettingsStoreDb, ShorterTablesLeaveTheLaterRowsAtTheirDefaults)
{
    const Settings stored = changedSettings();
    const Settings defaults;
    for (int kept : {86, 202}) {
        SCOPED_TRACE(kept);
        // Saves the whole table again in each round, so the cut at 202 starts from 364 rows and
        // not from the 86 left by the first.
        save(stored);
        exec(QStringLiteral("DELETE FROM params WHERE id > %1").arg(kept));
        const Settings loaded = load();
        for (const SettingEntry& e : settingsCatalogue()) {
            if (e.row != 158)
                expectRow(loaded, e.row <= kept ? stored : defaults, e);
        }
    }
}

TEST_F(SettingsStoreDb, ABadRowKeepsItsDefaultAndTheLaterRowsStillLoad)
{
    const Settings stored = changedSettings();
    save(stored);
    setRow(43, encodeValue(QStringLiteral("abc")));  // not an integer
    setRow(100, QStringLiteral("not hexadecimal"));   // does not decode
    // This text decodes and is a number; it fails at the last step, because the field ends at 255.
    setRow(161, encodeValue(QStringLiteral("300")));  // out of the byte's range
    setRow(200, QString());                           // empty: too short to decode

    RowsLoadReport report;
    const Settings loaded = load(&report);
    EXPECT_EQ(report.badRows, (QList<int>{43, 100, 161, 200}));
    // Row 1 is intact, so the separate flag for it stays off although other rows are bad.
    EXPECT_FALSE(report.firstRowUnreadable);
    const Settings defaults;
    for (const SettingEntry& e : settingsCatalogue()) {
        if (e.row != 158)
            expectRow(loaded, report.badRows.contains(e.row) ? defaults : stored, e);
    }
    EXPECT_EQ(loaded.minStopSeconds, 60);
    // One line for each of the four bad rows; the save before added none.
    ASSERT_EQ(logLines.size(), 4);
    EXPECT_TRUE(logLines[0].contains(QStringLiteral("43"))) << logLines[0].toStdString();
}

TEST_F(SettingsStoreDb, RowsAreMappedByIdNotByPosition)
{
    const Settings stored = changedSettings();
    // Stored in reverse order with row 50 missing: a positional reader would
    // shift every value after the gap.
    for (int id = 364; id >= 1; --id) {
        if (id != 50)
            setRow(id, encodeValue(settingText(stored, *settingByRow(id))));
    }
    const Settings loaded = load();
    const Settings defaults;
    for (const SettingEntry& e : settingsCatalogue()) {
        if (e.row != 158)
            expectRow(loaded, e.row == 50 ? defaults : stored, e);
    }
}

TEST_F(SettingsStoreDb, PlainTextTableLoadsAndTheNextSaveScramblesEveryRow)
{
    const Settings plain = changedSettings(2);
    // Writes the values as they are, without encodeValue. Row 1 gets an address with an upper-case
    // scheme, and the load must still report the plain format.
    for (const SettingEntry& e : settingsCatalogue())
        setRow(e.row, e.row == 1 ? QStringLiteral("HTTP://tiles.example/?x=")
                                 : settingText(plain, e));
    RowsLoadReport report;
    const Settings loaded = load(&report);
    EXPECT_TRUE(report.plainFormat);
    EXPECT_TRUE(report.badRows.isEmpty());
    EXPECT_EQ(loaded.googleSatUrl, QStringLiteral("HTTP://tiles.example/?x="));
    EXPECT_EQ(loaded.lastMessageId, plain.lastMessageId);
    EXPECT_EQ(loaded.halvornHost, plain.halvornHost);

    save(loaded);
    const QMap<qint64, QString> r = rows();
    ASSERT_EQ(r.size(), 364);
    for (auto it = r.begin(); it != r.end(); ++it) {
        const std::optional<QString> v = decodeValue(it.value());
        ASSERT_TRUE(v.has_value()) << it.key();
        // Decodes what was saved and compares it with the loaded settings, so a row left in plain
        // text or given another row's value fails.
        EXPECT_EQ(*v, settingText(loaded, *settingByRow(int(it.key()))));
    }
    EXPECT_FALSE(load().googleSatUrl.isEmpty());
}

TEST_F(SettingsStoreDb, ASaveCutShortLosesNoStoredSetting)
{
    const Settings before = changedSettings(1);
    const Settings after = changedSettings(2);
    save(before);
    // Shows later whether the second statement ran: a finished save drops rows outside the
    // catalogue, so finding 365 means the save ended before that.
    setRow(365, QStringLiteral("left over"));

    // Stopped between the two statements: every row holds the new value.
    QString error;
    // The last argument is asked between the statements. Its false stops the save there, and the
    // call reports failure although the new values are already stored.
    EXPECT_FALSE(saveSettingsRows(db(), after, &error, sink(), [] { return false; }));
    RowsLoadReport report;
    Settings loaded = load(&report);
    EXPECT_EQ(report.rowsLoaded, 364);
    for (const SettingEntry& e : settingsCatalogue()) {
        if (e.row != 158)
            expectRow(loaded, after, e);
    }
    EXPECT_TRUE(rows().contains(365));

    // The first statement itself fails: every row keeps the old value.
    save(before);
    // MySQL refuses writes from a connection that holds just a read lock on the table, which makes
    // the first statement fail.
    exec(QStringLiteral("LOCK TABLES params READ"));
    EXPECT_FALSE(saveSettingsRows(db(), after, &error, sink()));
    EXPECT_FALSE(error.isEmpty());
    // Released at once, because a connection holding such a lock cannot reach other tables either.
    exec(QStringLiteral("UNLOCK TABLES"));
    loaded = load(&report);
    EXPECT_EQ(report.rowsLoaded, 364);
    for (const SettingEntry& e : settingsCatalogue()) {
        if (e.row != 158)
            expectRow(loaded, before, e);
    }
}

TEST_F(SettingsStoreDb, AValueTooLongForTheColumnKeepsItsStoredRow)
{
    const Settings before = changedSettings(1);
    save(before);
    Settings after = changedSettings(2);
    // Even with the shortest padding, 1100 characters need 2 * (1100 + 4) = 2208 digits, more than
    // the column's 2048. The 958 characters of the next value need at most 2 * (958 + 66) = 2048
    // and just fit.
    after.halvornCommand = QString(1100, QLatin1Char('x'));
    after.anonymizerUrl = QString(958, QChar(0x0416));  // the longest value the setting takes fits
    save(after);
    const Settings loaded = load();
    // The long value is neither cut nor stored as empty: the old row stays, the log names row 46,
    // and the other rows still take their new values.
    EXPECT_EQ(loaded.halvornCommand, before.halvornCommand);
    EXPECT_EQ(loaded.anonymizerUrl, after.anonymizerUrl);
    EXPECT_EQ(loaded.halvornHost, after.halvornHost);
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].contains(QStringLiteral("46")));
}

TEST_F(SettingsStoreDb, StartDataFillsTheTableWithTheDefaults)
{
    // The generated lines do not name a database; startDataStatement puts in the one of this test
    // before they run.
    for (const QString& line : settingsStartDataLines(Settings{}))
        exec(startDataStatement(line, dbName()));
    RowsLoadReport report;
    const Settings loaded = load(&report);
    EXPECT_EQ(report.rowsLoaded, 364);
    const Settings defaults;
    // Row 158 needs no exception here, since its default is already the True that loading sets.
    for (const SettingEntry& e : settingsCatalogue())
        expectRow(loaded, defaults, e);
}

TEST(SettingsStartData, StatementsNameTheDatabase)
{
    struct Case {
        const char* line;
        const char* db;
        const char* statement;
    } cases[] = {
        {"insert into params (id, data) values (1, \"AB\");", "corvane",
         "insert into `corvane`.params (id, data) values (1, \"AB\");"},
        {"INSERT INTO bookmarks VALUES (1)\r\n", "corvane", "insert into `corvane`.bookmarks VALUES (1)"},
        {"params (id, data) values (2, \"CD\")", "corvane",
         "insert into `corvane`.params (id, data) values (2, \"CD\")"},
        {"insert into params values (3)", "we`ird", "insert into `we``ird`.params values (3)"},
        {"   \r\n", "corvane", ""},
    };
    // The database name goes in backticks, and a backtick inside it is doubled, as MySQL requires:
    // we`ird becomes `we``ird`. A line may lack its "insert into", line ends are dropped, and a
    // blank line gives an empty statement.
    for (const Case& c : cases)
        EXPECT_EQ(startDataStatement(QString::fromUtf8(c.line), QString::fromUtf8(c.db)),
                  QString::fromUtf8(c.statement));
}

// ---- load_params / save_params ----

TEST_F(SettingsStoreDb, LoadParamsReadsConnectionValuesAndRows)
{
    const Settings stored = changedSettings();
    save(stored);
    auto store = makeStore();
    ConnectionValues values = defaultConnectionValues(false);
    // Comes by way of the params file, so the 3 shows that the file was read, while
    // autoTrackPeriod shows the same for the table.
    values.lastUser = QStringLiteral("3");
    ASSERT_TRUE(writeParamsFile(store->paramsFilePath(), values));
    // No balloon is expected, but one that came up would be recorded in shown and fail the check
    // below.
    answerBalloons(MessageBalloon::Ok);

    store->load_params();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(settings.lastUser, QStringLiteral("3"));
    EXPECT_EQ(settings.autoTrackPeriod, stored.autoTrackPeriod);
    EXPECT_EQ(settings.lastMessageId, stored.lastMessageId);
    EXPECT_TRUE(settings.extendedPositions);
    EXPECT_FALSE(session.noDatabase);
    EXPECT_TRUE(store->tableWriteAllowed());
}

TEST_F(SettingsStoreDb, EmptyTableOffersTheStartData)
{
    {
        // The inner block ends the life of f, which closes the file and flushes its content before
        // the store reads it.
        QFile f(tmp.filePath(QStringLiteral("startdata.sql")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : settingsStartDataLines(Settings{}))
            f.write(toCp1251(line) + "\r\n");
    }
    auto store = makeStore();

    // With No the question is shown once and the table stays empty. The same store then loads
    // again with Yes and fills it.
    answerBalloons(MessageBalloon::No);
    store->load_params();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Внимание!"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Нарушена целостность данных. Восстановить параметры по умолчанию?"));
    EXPECT_TRUE(rows().isEmpty());

    // The statements name the database of the connection values.
    ConnectionValues values = defaultConnectionValues(false);
    // The start data goes to the database named in the params file, so this has to be the test's
    // own, or the rows would not turn up in its table.
    values.name = dbName();
    ASSERT_TRUE(writeParamsFile(store->paramsFilePath(), values));
    answerBalloons(MessageBalloon::Yes);
    store->load_params();
    EXPECT_EQ(rows().size(), 364) << logLines.join(u'\n').toStdString();
    EXPECT_EQ(settings.autoTrackPeriod, 30);
}

TEST_F(SettingsStoreDb, UnreadableFirstRowHoldsTheTableUntilConfirmed)
{
    const Settings stored = changedSettings();
    save(stored);
    // ZZZZ is not hexadecimal, so row 1 cannot be decoded, while the other 363 rows can.
    setRow(1, QStringLiteral("ZZZZ"));

    auto store = makeStore();
    answerBalloons(MessageBalloon::No);
    store->load_params();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].buttons, BalloonButtons::YesNo);
    EXPECT_FALSE(store->tableWriteAllowed());
    EXPECT_EQ(settings.googleSatUrl, QString());                // row 1 kept its default
    EXPECT_EQ(settings.googleHybridUrl, stored.googleHybridUrl);  // the rest loaded

    // The answer No holds back the table alone: save_params still writes params.cip, and row 1
    // keeps its ZZZZ.
    store->save_params();
    EXPECT_EQ(rows().value(1), QStringLiteral("ZZZZ")) << "the table must not be written over";
    EXPECT_TRUE(QFile::exists(store->paramsFilePath()));

    shown.clear();
    answerBalloons(MessageBalloon::Yes);
    // Row 1 is still unreadable, so the question comes again; this time Yes lifts the hold on the
    // table.
    store->load_params();
    EXPECT_TRUE(store->tableWriteAllowed());
    store->save_params();
    // Row 1 was never loaded, so the confirmed save writes its default, an empty text in scrambled
    // form.
    EXPECT_EQ(decodeValue(rows().value(1)), std::optional<QString>(QString()));
}

TEST_F(SettingsStoreDb, MissingParamsTableRepairsAndShutsDown)
{
    // The connection still opens, so the failure comes from reading the table and takes the path
    // with the repair, not the connect dialog.
    exec(QStringLiteral("DROP TABLE params"));
    auto store = makeStore();
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("ВНИМАНИЕ!"));
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Невозможно подключиться к локальной базе данных MySQL. Возможно база повреждена.")));
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(shutdowns, 1);
    // Both flags are set: noDatabase keeps later saves away from the database, and closing marks
    // that the program is ending.
    EXPECT_TRUE(session.noDatabase);
    EXPECT_TRUE(session.closing);

    // Nothing is written to the database after that; params.cip still is.
    store->save_params();
    EXPECT_TRUE(QFile::exists(store->paramsFilePath()));
}

TEST_F(SettingsStoreDb, ConnectLoopAsksUntilConnected)
{
    save(changedSettings());
    auto store = makeStore();
    int attempts = 0;
    QStringList hostsTried;
    host.open = [&](QString* error) {
        // Records the setting as it stands at each attempt, which shows that the host from the
        // dialog has reached settings before the next try.
        hostsTried << settings.dbHost;
        // Attempts 1 and 2 are refused and the third succeeds, so two balloons and two dialogs are
        // expected.
        if (++attempts <= 2) {
            *error = QStringLiteral("refused");
            return false;
        }
        return true;
    };
    int dialogs = 0;
    store->hooks().editConnection = [&](ConnectionValues& v) {
        EXPECT_EQ(v.host, settings.dbHost);
        v.host = QStringLiteral("host%1").arg(++dialogs);
        // Text that is no number must not end up as the port; the check below expects 3306.
        v.port = QStringLiteral("not a port");
        return true;
    };
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(hostsTried.mid(0, 3), (QStringList{QStringLiteral("localhost"), QStringLiteral("host1"), QStringLiteral("host2")}));
    EXPECT_EQ(settings.dbPort, 3306);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Невозможно подключиться к локальной базе данных. Проверьте настройки подключения к серверу MySQL!"));
    EXPECT_EQ(settings.autoTrackPeriod, changedSettings().autoTrackPeriod);
    EXPECT_FALSE(session.noDatabase);
}

TEST_F(SettingsStoreDb, TheSettingsAreReadOnTheConnectionTheConnectStepOpened)
{
    save(changedSettings());
    auto store = makeStore();
    int opens = 0;
    host.open = [&](QString*) {
        ++opens;
        return db().isOpen();
    };
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    // A second call would mean that the rows were read on a connection other than the one the
    // connect step had opened.
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(settings.autoTrackPeriod, changedSettings().autoTrackPeriod);
    EXPECT_FALSE(session.noDatabase);
}

TEST_F(SettingsStoreDb, ADatabaseThatIsNotTheProgramsIsNeitherReadNorKeptAndAnotherIsAskedFor)
{
    save(changedSettings());
    auto store = makeStore();
    QStringList basesTried;
    host.open = [&](QString*) {
        // Opening succeeds for any name, so the refusal can come from the ownership check alone.
        // database() returns the test's connection whatever the name is.
        basesTried << settings.dbName;
        return true;
    };
    int looks = 0;
    host.owner = [&](QString* why) {
        // The first look refuses and the later ones accept, so a single dialog is enough to move
        // from "shop" to "fleet".
        if (++looks == 1) {
            *why = QStringLiteral("нет таблицы gps_objects");
            return false;
        }
        return true;
    };
    int dialogs = 0;
    store->hooks().editConnection = [&](ConnectionValues& v) {
        ++dialogs;
        v.name = QStringLiteral("fleet");
        return true;
    };
    ConnectionValues values = defaultConnectionValues(false);
    values.name = QStringLiteral("shop");
    ASSERT_TRUE(writeParamsFile(store->paramsFilePath(), values));
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(basesTried.mid(0, 2), (QStringList{QStringLiteral("shop"), QStringLiteral("fleet")}));
    ASSERT_FALSE(shown.isEmpty());
    // The balloon has to name the refused database and repeat the reason from the host, so the
    // user can see which name to correct.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\"shop\""))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("нет таблицы gps_objects"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("не является базой данных программы")));
    EXPECT_TRUE(logLines.join('\n').contains(QStringLiteral("\"shop\""))) << logLines.join('\n').toStdString();
    // The settings come from the database named next.
    EXPECT_EQ(settings.autoTrackPeriod, changedSettings().autoTrackPeriod);
    EXPECT_FALSE(session.noDatabase);
}

TEST_F(SettingsStoreDb, GivingUpOnADatabaseThatIsNotTheProgramsWritesNothingToIt)
{
    save(changedSettings());
    // Taken before load_params, so the last check covers the load as well as the save.
    const QMap<qint64, QString> before = rows();
    auto store = makeStore();
    host.owner = [](QString* why) {
        *why = QStringLiteral("нет таблицы gps_objects");
        return false;
    };
    // Returning false means that the dialog was given up, which ends the connect loop.
    store->hooks().editConnection = [](ConnectionValues&) { return false; };
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    EXPECT_TRUE(session.noDatabase);
    EXPECT_TRUE(session.closing);
    EXPECT_EQ(shutdowns, 1);
    // Unlike a missing params table, a database that belongs to something else must not be
    // repaired.
    EXPECT_EQ(repairs, 0);
    // The table holds -100365 in row 52, so 30 can only be the default.
    EXPECT_EQ(settings.autoTrackPeriod, 30) << "nothing read from it";
    store->save_params();
    EXPECT_EQ(rows(), before);
}

TEST_F(SettingsStoreDb, AParamsFileReadableByOthersIsMadeTheOwnersOnlyAtStart)
{
    save(changedSettings());
    auto store = makeStore();
    ASSERT_TRUE(writeParamsFile(store->paramsFilePath(), defaultConnectionValues(false)));
    // As an older version left it: readable by everyone.
    QFile file(store->paramsFilePath());
    // Group and others get read access here, and the checks below expect load_params to have taken
    // it away.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther));
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    // A new QFile looks the permissions up on disk after load_params has changed them.
    const QFileDevice::Permissions p = QFile(store->paramsFilePath()).permissions();
    // The owner must keep both rights, since load_params reads the file and save_params writes it
    // again.
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_TRUE(p & QFileDevice::WriteOwner);
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup))
        << std::hex << int(p);
    EXPECT_FALSE(p & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
        << std::hex << int(p);
    EXPECT_EQ(settings.autoTrackPeriod, changedSettings().autoTrackPeriod) << "the file is still read";
}

TEST_F(SettingsStoreDb, GivingUpInTheConnectDialogShutsDownWithoutSaving)
{
    save(changedSettings());
    auto store = makeStore();
    // Opening never succeeds, so the dialog's false is the one way out of the loop.
    host.open = [](QString*) { return false; };
    store->hooks().editConnection = [](ConnectionValues&) { return false; };
    answerBalloons(MessageBalloon::Ok);
    store->load_params();
    EXPECT_TRUE(session.noDatabase);
    EXPECT_TRUE(session.closing);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(settings.autoTrackPeriod, 30);

    // Taken after the load, so the comparison is about save_params, which must leave the table
    // alone once noDatabase is set.
    const QMap<qint64, QString> before = rows();
    store->save_params();
    EXPECT_EQ(rows(), before);
}

}  // namespace
}  // namespace corvane
