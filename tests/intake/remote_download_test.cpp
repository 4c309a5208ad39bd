// Downloads from a remote MySQL database (modes 0 and 4) between two
// databases of the private test server: the test's own ("local", the
// program's schema) and a second one built as the remote service's or
// another workstation's database (tests/support/remote_databases.h).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "data/group_row.h"
#include "data/object_options_blob.h"
#include "data/schema.h"
#include "intake/download_batch.h"
#include "intake/remote_download.h"
#include "shell/codings.h"
#include "shell/cp1251.h"
#include "shell/daycount.h"
#include "shell/local_time.h"
#include "tests/support/dispatcher_job.h"
#include "tests/support/remote_databases.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/tracker_peer.h"

namespace corvane {
namespace CORVANE_TU {

using test::ExtraDatabase;

// Keeps what a download reports in plain members, which the tests read after run() has returned.
struct RecordingSink : DownloadSink {
    QStringList lines;
    QVector<qint64> counters;
    QStringList failures;
    QVector<obj> updated;
    QVector<qint32> inserted;
    LiveUpdates live;
    std::function<void(qint64)> onCounter;

    void status(const QString& line, bool append) override
    {
        // A line that is not appended replaces the last one, so all() shows only the final wording
        // of a line that was rewritten. The first line is added either way.
        if (!append && !lines.isEmpty())
            lines.last() = line;
        else
            lines << line;
    }
    void progress(int, int) override {}
    void breakButton(bool) override {}
    void counter(qint64 id) override
    {
        counters << id;
        // Runs inside the download, right after the id is recorded. A test can use it to act
        // between two pages.
        if (onCounter)
            onCounter(id);
    }
    void objectsSynced(const QVector<obj>& u, const QVector<qint32>& i) override
    {
        // Holds the lists of the latest call only, unlike liveStates(), which adds up.
        updated = u;
        inserted = i;
    }
    void objectRenamed(qint32 oldId, qint32 newId) override { renamed << qMakePair(oldId, newId); }
    QVector<QPair<qint32, qint32>> renamed;
    void liveStates(const LiveUpdates& u) override { live += u; }
    void messages(const mess_auto_array&) override {}
    void failure(const QString& text) override { failures << text; }
    QString all() const { return lines.join(QLatin1Char('\n')); }
};

// Returns -1 when the query fails or gives no row, so a broken query cannot pass for a count of 0.
// A NULL value reads as 0.
qint64 count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// Gives each test a second database beside its own. A test first fills it with makeService() or
// makeWorkstation(), then builds a job() and passes it to run().
class RemoteDownloadTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp() leaves only that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        remote = std::make_unique<ExtraDatabase>(QStringLiteral("remote"));
        ASSERT_TRUE(remote->ok()) << remote->error().toStdString();
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the second database goes before the base class takes down its
        // own.
        remote.reset();
        SchemaDatabaseTest::TearDown();
    }

    // The service's database with account 12 ("disp"/"secret") and object 7.
    void makeService()
    {
        ASSERT_TRUE(test::makeDispatcherService(*remote)) << remote->error().toStdString();
    }
    // The other workstation's database: the program's schema.
    void makeWorkstation()
    {
        QSqlDatabase db = remote->db();
        const SchemaResult r = createSchema(db);
        ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('\n')).toStdString();
        // The workstation starts without objects, whatever createSchema() put into the table.
        ASSERT_TRUE(remote->exec(QStringLiteral("DELETE FROM gps_objects")));
    }

    // Same server and account as the local side; only the database name differs. That is why the
    // test's local connection can find and end the download's remote one in the process list.
    ConnectionParams remoteParams() const
    {
        ConnectionParams p = params();
        p.database = remote->name();
        return p;
    }

    DownloadJob job(DataSource mode)
    {
        DownloadJob j = test::dispatcherJob(mode, params(), remoteParams(),
                                            mode == DataSource::OtherWorkstation ? kWorkstationPage : kServicePage);
        // Stored and local time are the same unless a test sets an offset of its own.
        j.tzOffset = 0;
        j.seasonalTime = false;
        return j;
    }

    // Takes the job by value, so a test can change its own copy and run it again. Nothing is
    // written back to it: to continue, the test must put the returned counter into lastMessageId
    // itself. With breakNow the break flag is already set when the download starts.
    DownloadOutcome run(DownloadJob j, RecordingSink& sink, qint64* counter = nullptr, bool breakNow = false)
    {
        std::atomic_bool brk{breakNow};
        RemoteDownload d(std::move(j), sink, brk);
        DownloadOutcome o = d.run();
        if (counter)
            *counter = d.counter();
        return o;
    }

    // A packet of one position record of object `oid` at a stored moment.
    static QByteArray packet(int oid, double stored, int salt)
    {
        test::TrackerPacketFields f;
        f.device = quint16(oid);
        return test::build_tracker_packet(f, {test::position_record(stored, salt)});
    }

    // Hides the source id in the latitude: id 5 gives 55.005, and ROUND((lat-55)*1000) on the
    // local side gives 5 again. This shows which rows arrived, whatever ids the local table gives
    // them. The time text has whole seconds, so fractions of the stored moment are lost.
    static test::WorkstationRow row(qint64 id, qint32 idObj, double stored)
    {
        test::WorkstationRow r;
        r.id = id;
        r.idObj = idObj;
        const QDateTime t = fromDayCount(stored);
        r.date = t.date().toString(Qt::ISODate);
        r.time = t.time().toString(QStringLiteral("HH:mm:ss"));
        r.lat = 55.0 + id / 1000.0;
        return r;
    }

    // The condition is appended as it is and must begin with a space.
    qint64 localRows(const QString& where = QString())
    {
        return count(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords") + where);
    }

    std::unique_ptr<ExtraDatabase> remote;
};

TEST_F(RemoteDownloadTest, ServiceDatabaseDownloadsEveryPacketOnceAndASecondRunSkipsTheLogin)
{
    makeService();
    // Midnight two days ago: even the last packet, 124 minutes later, lies in the past, and each
    // packet has its own minute.
    const double base = std::floor(Now()) - 2;
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(test::addServicePacket(*remote, 12, 0, 7, 0, packet(7, base + i / 1440.0, i)));
    DownloadJob j = job(DataSource::RemoteMySql);
    j.choice.sync = true;
    RecordingSink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(j, sink, &counter);
    EXPECT_EQ(o.rows, 120) << sink.all().toStdString();
    EXPECT_EQ(localRows(QStringLiteral(" WHERE id_obj=7")), 120);
    EXPECT_EQ(counter, 120);
    ASSERT_FALSE(sink.counters.isEmpty());
    EXPECT_EQ(sink.counters.last(), 120);
    EXPECT_EQ(o.remoteUserId, 12);
    EXPECT_TRUE(o.synced);
    EXPECT_EQ(sink.inserted, QVector<qint32>{7});
    EXPECT_TRUE(o.reachedEnd);

    // Second run: the account is known and no synchronisation is asked,
    // so the server sees no login query.
    ASSERT_TRUE(test::execOnServer(QStringLiteral("SET GLOBAL log_output='TABLE'")));
    ASSERT_TRUE(test::execOnServer(QStringLiteral("SET GLOBAL general_log=1")));
    // The number of log rows so far serves as the offset below, so that only what the second run
    // and the test itself add is searched.
    const qint64 before = count(db(), QStringLiteral("SELECT COUNT(*) FROM mysql.general_log"));
    for (int i = 120; i < 125; ++i)
        ASSERT_TRUE(test::addServicePacket(*remote, 12, 0, 7, 0, packet(7, base + i / 1440.0, i)));
    j.choice.sync = false;
    // The user id and the counter of the first run are carried over by hand. With the id known and
    // sync off there is no reason left to look up the account.
    j.remoteUserId = 12;
    j.lastMessageId = counter;
    RecordingSink second;
    const DownloadOutcome o2 = run(j, second, &counter);
    // The search text itself contains service_users and would be found in the log; the NOT LIKE on
    // general_log leaves it out. QString::arg() leaves the doubled percent signs alone, and LIKE
    // reads two wildcards like one.
    const qint64 logins = count(db(), QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM mysql.general_log "
                                                     "LIMIT 1000000 OFFSET %1) g WHERE argument LIKE "
                                                     "'%%service_users%%' AND argument NOT LIKE '%%general_log%%'")
                                          .arg(before));
    // The setting is for the whole server, so it is switched off before the results are checked.
    ASSERT_TRUE(test::execOnServer(QStringLiteral("SET GLOBAL general_log=0")));
    EXPECT_EQ(o2.rows, 5);
    EXPECT_EQ(counter, 125);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(localRows(), 125);
}

TEST_F(RemoteDownloadTest, UnknownAccountAndWrongPasswordStopBeforeAnyMessage)
{
    makeService();
    ASSERT_TRUE(test::addServicePacket(*remote, 12, 0, 7, 0, packet(7, Now() - 1, 1)));
    struct Case {
        QString login, password;
        int text;
    } cases[] = {{QStringLiteral("nobody"), QStringLiteral("secret"), 870},
                 {QStringLiteral("disp"), QStringLiteral("Secret"), 872}};
    // The second case differs from the right password only in the case of its first letter, so the
    // comparison must be case-sensitive. The number in the box tells the two refusals apart: 870
    // for the login, 872 for the password.
    for (const Case& c : cases) {
        DownloadJob j = job(DataSource::RemoteMySql);
        j.autoTracking = false;
        j.serviceLogin = c.login;
        j.servicePassword = c.password;
        RecordingSink sink;
        const DownloadOutcome o = run(j, sink);
        EXPECT_EQ(o.rows, 0);
        ASSERT_EQ(o.boxes.size(), 1);
        EXPECT_EQ(o.boxes[0].text, QStringLiteral("t%1 ").arg(c.text));
        // -1 means that no account was established, so there is no id to carry into a later run.
        EXPECT_EQ(o.remoteUserId, -1);
    }
    EXPECT_EQ(localRows(), 0);
}

TEST_F(RemoteDownloadTest, KeysetPagesReadExactlyTheMatchingRowsOnce)
{
    makeWorkstation();
    const double t = std::floor(Now()) - 1;
    // Ids 1, 2, 5, 9 are object 3's; the others object 4's.
    for (qint64 id = 1; id <= 10; ++id) {
        const bool mine = id == 1 || id == 2 || id == 5 || id == 9;
        ASSERT_TRUE(test::addWorkstationRow(*remote, row(id, mine ? 3 : 4, t + id / 1440.0)))
            << remote->error().toStdString();
    }
    DownloadJob j = job(DataSource::OtherWorkstation);
    j.choice.kind = DownloadChoiceKind::NewForObject;
    j.choice.objectId = 3;
    // Four matching rows make two pages, 1 and 2, then 5 and 9. The second page has to go on from
    // the last id read and pass over object 4's rows 3 and 4 without losing or repeating any.
    j.pageSize = 2;
    RecordingSink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(j, sink, &counter);
    EXPECT_EQ(o.rows, 4) << sink.all().toStdString();
    EXPECT_EQ(localRows(), 4);
    EXPECT_EQ(localRows(QStringLiteral(" WHERE id_obj=3")), 4);
    // Each once: the latitudes carry the source ids.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ROUND((lat-55)*1000) FROM gps_coords ORDER BY lat")));
    QVector<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    EXPECT_EQ(ids, (QVector<int>{1, 2, 5, 9}));
    // One object's download does not move the counter past the others' rows.
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(sink.counters.isEmpty());
}

TEST_F(RemoteDownloadTest, AFailedBatchStopsAtTheLastStoredPageAndARerunCompletesWithoutDuplicates)
{
    makeWorkstation();
    const double t = std::floor(Now()) - 1;
    // With two rows a page the pages are 1-2, 3-4 and 5-6. Row 4 is refused, so the second page
    // fails after its first row was accepted.
    for (qint64 id = 1; id <= 6; ++id) {
        test::WorkstationRow r = row(id, 3, t + id / 1440.0);
        if (id == 4)
            r.height = 77777;  // refused by the local trigger below
        ASSERT_TRUE(test::addWorkstationRow(*remote, r));
    }
    // The trigger sits in the local database: reading from the remote side succeeds and only the
    // storing fails.
    QSqlQuery trig(db());
    ASSERT_TRUE(trig.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON gps_coords FOR EACH ROW "
                                         "BEGIN IF NEW.height = 77777 THEN SIGNAL SQLSTATE '45000' SET "
                                         "MESSAGE_TEXT = 'refused'; END IF; END")))
        << trig.lastError().text().toStdString();
    DownloadJob j = job(DataSource::OtherWorkstation);
    j.pageSize = 2;
    RecordingSink sink;
    qint64 counter = 0;
    DownloadOutcome o = run(j, sink, &counter);
    EXPECT_EQ(o.rows, 2);
    // The counter stays at the last page that was stored whole. If it moved to 3 or 4, the rerun
    // would skip rows that were taken out again.
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(localRows(), 2);  // page 2's first row went in and came out again
    ASSERT_EQ(sink.failures.size(), 1);
    EXPECT_TRUE(sink.failures[0].contains(QStringLiteral("refused"))) << sink.failures[0].toStdString();
    EXPECT_FALSE(o.reachedEnd);

    ASSERT_TRUE(trig.exec(QStringLiteral("DROP TRIGGER refuse")));
    // The rerun starts after id 2 and reads rows 3 to 6, which gives the four rows expected below.
    j.lastMessageId = counter;
    RecordingSink again;
    o = run(j, again, &counter);
    EXPECT_EQ(o.rows, 4);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(localRows(), 6);
    // Six different latitudes in six rows: each source row is there exactly once.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(DISTINCT lat) FROM gps_coords")), 6);
}

TEST_F(RemoteDownloadTest, APeriodFromTodayToTodayTakesTodayAndLeavesTheCounter)
{
    makeWorkstation();
    const double tz = -3.0 / 24;  // three hours east of Greenwich
    // The moments are one second before today, one second into it, noon, its last second, and the
    // next midnight. At +3 h the second is stored as 21:00:01 of the day before, so choosing by
    // the stored date would miss it. Rows 3 and 4 may lie ahead of the clock when the test runs
    // and are expected all the same.
    const double today = std::floor(Now());
    // Local moments, stored as UTC.
    const double local[] = {today - 1.0 / 86400, today + 1.0 / 86400, today + 0.5, today + 1 - 1.0 / 86400,
                            today + 1};
    qint64 id = 0;
    for (double l : local)
        ASSERT_TRUE(test::addWorkstationRow(*remote, row(++id, 3, l + tz)));
    // The second pass starts with the break already asked for and one row a page: the page in hand
    // is still stored, then the download stops, so one row arrives instead of three.
    for (bool brk : {false, true}) {
        // Both passes must start from an empty table, because the ids read at the end are those of
        // the whole table.
        ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DELETE FROM gps_coords")));
        DownloadJob j = job(DataSource::OtherWorkstation);
        j.tzOffset = tz;
        // Far above the remote ids 1 to 5. The rows are found all the same, so a period does not
        // start at the counter, and the counter comes back unchanged.
        j.lastMessageId = 5000;
        j.pageSize = brk ? 1 : 200;
        j.choice.kind = DownloadChoiceKind::Period;
        j.choice.date1 = today;
        j.choice.date2 = today;
        RecordingSink sink;
        qint64 counter = 0;
        const DownloadOutcome o = run(j, sink, &counter, brk);
        EXPECT_EQ(o.rows, brk ? 1 : 3) << sink.all().toStdString();
        EXPECT_EQ(o.broken, brk);
        EXPECT_EQ(counter, 5000);
        EXPECT_TRUE(sink.counters.isEmpty());
        if (!brk) {
            QSqlQuery q(db());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT ROUND((lat-55)*1000) FROM gps_coords ORDER BY id")));
            QVector<int> ids;
            while (q.next())
                ids << q.value(0).toInt();
            EXPECT_EQ(ids, (QVector<int>{2, 3, 4}));
        }
    }
}

TEST_F(RemoteDownloadTest, NullAndUnreadableRemoteValuesTakeTheColumnDefaultAndAreCounted)
{
    makeWorkstation();
    const double t = std::floor(Now()) - 1;
    test::WorkstationRow a = row(1, 3, t);
    // An empty QVariant is written as NULL. The three columns have different local defaults,
    // checked below: satellite 0, online 1, and speed NULL.
    a.satellite = QVariant();
    a.online = QVariant();
    a.speed = QVariant();
    ASSERT_TRUE(test::addWorkstationRow(*remote, a));
    ASSERT_TRUE(test::addWorkstationRow(*remote, row(2, 3, t + 0.01)));
    // A hostile text where the other side keeps a number.
    ASSERT_TRUE(remote->exec(QStringLiteral("ALTER TABLE gps_coords MODIFY height varchar(64)")));
    test::WorkstationRow b = row(3, 3, t + 0.02);
    // If this text were put into the INSERT as it stands, it would end the statement and start
    // another. The row is expected to be stored with height NULL instead.
    b.height = QStringLiteral("1); DROP TABLE gps_objects; --");
    ASSERT_TRUE(test::addWorkstationRow(*remote, b));
    RecordingSink sink;
    const DownloadOutcome o = run(job(DataSource::OtherWorkstation), sink);
    EXPECT_EQ(o.rows, 3) << sink.all().toStdString();
    EXPECT_EQ(count(db(), QStringLiteral("SELECT satellite FROM gps_coords WHERE ROUND((lat-55)*1000)=1")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT online FROM gps_coords WHERE ROUND((lat-55)*1000)=1")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE speed IS NULL")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE height IS NULL")), 1);
    // Any count will do: had the table gone, the query would fail and count() would return -1.
    EXPECT_GE(count(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 0);  // still there
    // The two totals are separate: three NULLs from the first row here, one unreadable height from
    // the third below.
    EXPECT_TRUE(sink.all().contains(QStringLiteral("по умолчанию): 3"))) << sink.all().toStdString();
    EXPECT_TRUE(sink.all().contains(QStringLiteral("не разобраны (пропущены): 1"))) << sink.all().toStdString();
}

TEST_F(RemoteDownloadTest, APacketThatDoesNotDecodeIsCountedAndTheOthersAreStored)
{
    makeService();
    const double t = std::floor(Now()) - 1;
    ASSERT_TRUE(test::addServicePacket(*remote, 12, 0, 7, 0, packet(7, t, 1)));
    ASSERT_TRUE(test::addServicePacket(*remote, 12, 0, 7, 0, QByteArray("garbage")));
    ASSERT_TRUE(test::addServicePacket(*remote, 12, 0, 7, 0, packet(7, t + 0.01, 2)));
    RecordingSink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(job(DataSource::RemoteMySql), sink, &counter);
    EXPECT_EQ(o.rows, 2);
    // The counter passes the undecodable packet too. Otherwise a packet without messages would be
    // fetched again by every later run.
    EXPECT_EQ(counter, 3);
    EXPECT_TRUE(sink.all().contains(QStringLiteral("Пакетов без сообщений (пропущены): 1"))) << sink.all().toStdString();
}

TEST_F(RemoteDownloadTest, ARemoteDatabaseLostMidwayKeepsWhatWasStoredAndARerunGoesOn)
{
    makeWorkstation();
    const double t = std::floor(Now()) - 1;
    for (qint64 id = 1; id <= 6; ++id)
        ASSERT_TRUE(test::addWorkstationRow(*remote, row(id, 3, t + id / 1440.0)));
    DownloadJob j = job(DataSource::OtherWorkstation);
    j.pageSize = 2;
    RecordingSink sink;
    // After the first page the remote server drops the download's
    // connection (the test's own connection stays).
    sink.onCounter = [&](qint64 id) {
        // Counter 2 means that the first page is stored. Later calls do nothing, so the link is
        // cut once.
        if (id != 2)
            return;
        // The list is read over the local connection, which CONNECTION_ID() excludes. The test's
        // connection to the remote database is a different one, so its id is asked for separately
        // and spared in the loop.
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT id FROM information_schema.PROCESSLIST WHERE db='%1' AND id<>"
                                          "CONNECTION_ID()")
                               .arg(remote->name())));
        QSqlQuery self(remote->db());
        ASSERT_TRUE(self.exec(QStringLiteral("SELECT CONNECTION_ID()")) && self.next());
        const qint64 mine = self.value(0).toLongLong();
        while (q.next())
            if (q.value(0).toLongLong() != mine)
                QSqlQuery(db()).exec(QStringLiteral("KILL %1").arg(q.value(0).toLongLong()));
    };
    qint64 counter = 0;
    DownloadOutcome o = run(j, sink, &counter);
    // A lost link is reported in the outcome. The counter still stands at the stored page, so the
    // rerun below needs nothing but that number.
    EXPECT_TRUE(o.linkLost);
    EXPECT_EQ(o.rows, 2);
    EXPECT_EQ(counter, 2);
    EXPECT_TRUE(sink.all().contains(QStringLiteral("Связь с удаленной базой прервана"))) << sink.all().toStdString();

    j.lastMessageId = counter;
    RecordingSink again;
    o = run(j, again, &counter);
    EXPECT_EQ(o.rows, 4);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(localRows(), 6);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(DISTINCT lat) FROM gps_coords")), 6);
}

TEST_F(RemoteDownloadTest, TheBatchStoresEachRowOnceAcrossALostLocalConnection)
{
    // Uses the batch directly, without a RemoteDownload around it, so that the cut can be placed
    // exactly between add() and finish_batch().
    DownloadBatch batch(params());
    QString why;
    ASSERT_TRUE(batch.open(&why)) << why.toStdString();
    QVector<qint64> moved;
    batch.counterMoved = [&](qint64 id) { moved << id; };
    for (int i = 1; i <= 3; ++i) {
        pending_row r;
        r.id_obj = QStringLiteral("3");
        r.datetime = QStringLiteral("2026-12-12 10:00:00");
        r.date = QStringLiteral("2026-12-12");
        // The rows differ in time and latitude, so none is a repeat of another.
        r.time = QStringLiteral("09:00:0%1").arg(i);
        r.lat = r.lon = QString::number(50 + i);
        r.height = r.speed = r.satellite = r.starter = r.system = r.sim = QStringLiteral("0");
        r.message = QStringLiteral("255");
        r.angle = QStringLiteral("-1");
        r.online = QStringLiteral("1");
        batch.add(100 + i, PendingRows{r});
    }
    // The server ends the batch's connection before the statement.
    QSqlQuery q(db());
    // Finds the batch's connection as any connection to the local database other than the one
    // asking.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id FROM information_schema.PROCESSLIST WHERE db='%1' AND "
                                      "id<>CONNECTION_ID()")
                           .arg(dbName())));
    while (q.next())
        QSqlQuery(db()).exec(QStringLiteral("KILL %1").arg(q.value(0).toLongLong()));
    // finish_batch() meets a dead connection and must still succeed. Three rows rather than six
    // show that going on after the loss does not store the batch twice.
    ASSERT_TRUE(batch.finish_batch(&why)) << why.toStdString();
    EXPECT_EQ(localRows(), 3);
    EXPECT_EQ(batch.storedRows(), 3);
    // The counter is reported once for the whole batch, with the highest source id, 103, and not
    // for each row.
    EXPECT_EQ(moved, QVector<qint64>{103});
}

// The synchronisation table: the `active` rule, a "#BASE64#" description,
// two objects with group lists (only the first rebuilds the groups), a group
// name with quotes and a backslash, NULL remote columns.
TEST_F(RemoteDownloadTest, TheObjectSynchronisationFollowsTheActiveRuleAndRebuildsTheGroupsOnce)
{
    makeService();
    // Clears the objects that makeService() put there, so that only the three rows below take
    // part.
    ASSERT_TRUE(remote->exec(QStringLiteral("DELETE FROM objects")));
    QSqlQuery local(db());
    ASSERT_TRUE(local.exec(QStringLiteral("DELETE FROM gps_objects")));
    ASSERT_TRUE(local.exec(QStringLiteral("DELETE FROM sgroups_objects")));
    // Group 40 is in neither remote list, so it must be gone after the rebuild.
    ASSERT_TRUE(local.exec(QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (40, 'прежняя')")));
    // Object 1 is switched off here; object 2 is active.
    ASSERT_TRUE(local.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, active) VALUES (1, 'свой', '0'), "
                                          "(2, 'старое имя', '1')")));
    auto options = [](qint32 groupId, QVector<GroupRow> groups) {
        ObjectOptions o;
        o.groupId = groupId;
        o.groups = std::move(groups);
        return writeObjectOptions(o);
    };
    // Goes through the options blob, the local INSERT and the report to the main thread, and must
    // come out of each unchanged.
    const QString tricky = QStringLiteral("Группа \"Север\" \\ 2");
    test::ServiceObjectRow r;
    r.owner = 12;
    r.oid = 1;
    r.name = QStringLiteral("чужое");
    ASSERT_TRUE(test::addServiceObject(*remote, r));
    r.oid = 2;
    r.name = QStringLiteral("Самосвал");
    // The prefix marks the rest as Base64 of cp1251 bytes; the local table gets the decoded text.
    r.description = QStringLiteral("#BASE64#") + B64Encode(toCp1251(QStringLiteral("Описание объекта")));
    r.maxspeed = 90;
    r.options = options(5, {{5, tricky}, {6, QStringLiteral("Юг")}});
    // One driver a line with a number in braces. Both come back as selected, the one with 0 as
    // well as the one with 1, and the braces are not part of the name.
    r.drivers = toCp1251(QStringLiteral("Иванов{0}\r\nПетров{1}\r\n"));
    ASSERT_TRUE(test::addServiceObject(*remote, r));
    test::ServiceObjectRow n;  // NULL columns: the local defaults
    n.owner = 12;
    n.oid = 3;
    n.options = options(9, {{9, QStringLiteral("Другая")}});
    ASSERT_TRUE(test::addServiceObject(*remote, n));

    DownloadJob j = job(DataSource::RemoteMySql);
    j.choice.sync = true;
    // Only the object table is synchronised; no messages are loaded.
    j.choice.loadData = false;
    // The job knows object 2 alone. It is the one reported as updated, while object 3, which has
    // no local row yet, is reported as inserted.
    all_obj known;
    known.obj.id_obj = 2;
    j.objects = {known};
    RecordingSink sink;
    const DownloadOutcome o = run(j, sink);
    EXPECT_TRUE(o.synced) << sink.all().toStdString();
    EXPECT_TRUE(o.reachedEnd);

    auto text = [&](const QString& sql) {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    };
    // Object 1 has active '0', so it keeps its own name although the service sends another.
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=1")), QStringLiteral("свой"));
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=2")), QStringLiteral("Самосвал"));
    EXPECT_EQ(text(QStringLiteral("SELECT description FROM gps_objects WHERE id_obj=2")),
              QStringLiteral("Описание объекта"));
    EXPECT_EQ(text(QStringLiteral("SELECT maxspeed FROM gps_objects WHERE id_obj=2")), QStringLiteral("90"));
    EXPECT_EQ(text(QStringLiteral("SELECT id_group FROM gps_objects WHERE id_obj=2")), QStringLiteral("5"));
    // Object 3 is new; its NULL columns took the defaults.
    EXPECT_EQ(text(QStringLiteral("SELECT maxfuel FROM gps_objects WHERE id_obj=3")), QStringLiteral("4096"));
    // The object takes group 9 from its options even though its list is not used: the groups table
    // checked below has no row 9.
    EXPECT_EQ(text(QStringLiteral("SELECT id_group FROM gps_objects WHERE id_obj=3")), QStringLiteral("9"));
    // The first group list rebuilt the groups, the second did not.
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM sgroups_objects")), QStringLiteral("5,6"));
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM sgroups_objects WHERE id=5")), tricky);

    // The main thread learns the updated object as written and the new one.
    ASSERT_EQ(sink.updated.size(), 1);
    const obj& u = sink.updated[0];
    EXPECT_EQ(u.id_obj, 2);
    EXPECT_EQ(u.name, QStringLiteral("Самосвал"));
    // The name belongs to group id 5 in the list that came with the object.
    EXPECT_EQ(u.group_name, tricky);
    ASSERT_EQ(u.drivers.size(), 2);
    EXPECT_TRUE(u.drivers[0].selected && u.drivers[1].selected);
    EXPECT_EQ(u.drivers[1].name, QStringLiteral("Петров"));
    EXPECT_EQ(sink.inserted, QVector<qint32>{3});
    // The switched-off object is not reported; the NULLs are counted.
    EXPECT_FALSE(sink.all().contains(QStringLiteral("t876 1t877"))) << sink.all().toStdString();
    EXPECT_TRUE(sink.all().contains(QStringLiteral("по умолчанию)"))) << sink.all().toStdString();
}

// Mode 4's rows move the live state of a known object: a later position
// and a fuel message; an older position changes nothing.
TEST_F(RemoteDownloadTest, WorkstationRowsMoveAKnownObjectsLiveState)
{
    makeWorkstation();
    // The known state stands at t - 1. Row 1 is later and moves the position, row 2 is a fuel
    // message, and row 3 at t - 5 is older than the state.
    const double t = std::floor(Now()) - 1;
    ASSERT_TRUE(test::addWorkstationRow(*remote, row(1, 3, t + 0.25)));
    test::WorkstationRow fuel = row(2, 3, t + 0.3);
    fuel.message = 4;
    // A fuel message carries its raw reading in the speed column.
    fuel.speed = 1000;
    ASSERT_TRUE(test::addWorkstationRow(*remote, fuel));
    ASSERT_TRUE(test::addWorkstationRow(*remote, row(3, 3, t - 5)));
    DownloadJob j = job(DataSource::OtherWorkstation);
    all_obj known;
    known.obj.id_obj = 3;
    known.last.setMoment(t - 1);
    j.objects = {known};
    // Stands in for the fuel conversion: raw 1000 becomes 100 for object 3. Another object id
    // would give -7 and show up in the check.
    j.fuel1 = [](const Objects&, qint64 raw, qint32 idObj) { return idObj == 3 ? qint32(raw / 10) : -7; };
    RecordingSink sink;
    const DownloadOutcome o = run(j, sink);
    // The older row is stored like the others; it only leaves the live state alone.
    EXPECT_EQ(o.rows, 3);
    // Three rows of one object make one update, which holds the state after all of them.
    ASSERT_EQ(sink.live.size(), 1);
    const LiveUpdate& u = sink.live[0];
    EXPECT_EQ(u.idObj, 3);
    // The position stays at row 1's moment and latitude although the fuel message is later; that
    // one moves only the fuel value and its time. Both moments fall on whole seconds, 06:00:00 and
    // 07:12:00, so the time text loses nothing and the narrow tolerance holds.
    EXPECT_NEAR(u.state.pos.moment(), t + 0.25, 1e-9);
    EXPECT_NEAR(u.state.pos.lat, 55.001, 1e-9);
    EXPECT_EQ(u.state.pos.message, 255);
    EXPECT_EQ(u.state.pos.contr, QStringLiteral("NOP"));
    EXPECT_EQ(u.state.fuelNow1, 100);
    EXPECT_NEAR(u.state.fuelNowTime, t + 0.3, 1e-9);
}

}  // namespace
}  // namespace corvane
