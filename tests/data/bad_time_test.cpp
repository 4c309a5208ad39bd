// refr_bads: messages stamped more than ten minutes after the current stored
// time are deleted, in gps_coords or in the per-object tables; nothing that
// lies in the past goes, whatever the workstation's time zone; one deletion
// runs at a time with one request waiting behind it.
#include "data/bad_time_cleaner.h"
#include "data/open_links.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "platform/worker_call.h"
#include "tests/data/data_test_support.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

class BadTimeTest : public SchemaDatabaseTest {
protected:
    QDateTime serverNow()
    {
        QDateTime now = QDateTime::fromString(
            column(db(), QStringLiteral("SELECT DATE_FORMAT(UTC_TIMESTAMP(), '%Y-%m-%d %H:%i:%s')")).value(0),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        now.setTimeZone(QTimeZone::utc());
        return now;
    }

    // A gps_coords row stamped `t` (stored time) with `note` in namek.
    void addShared(const QDateTime& t, const QString& note, qint32 obj = 1)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, namek) VALUES (?, ?, ?, ?)"));
        q.addBindValue(obj);
        q.addBindValue(t.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(t.toString(QStringLiteral("HH:mm:ss")));
        q.addBindValue(note);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    void addOwn(qint32 obj, const QDateTime& t, const QString& note)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO ") + perObjectTable(obj) + QStringLiteral(" (id_obj, mtime, namek) VALUES (?, ?, ?)"));
        q.addBindValue(obj);
        q.addBindValue(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.addBindValue(note);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // A cleaner over the test's database whose ended deletions are counted.
    struct CountedCleaner {
        explicit CountedCleaner(const ConnectionParams& p) : connections(QString(), p)
        {
            QObject::connect(&cleaner, &BadTimeCleaner::finished, &cleaner,
                             [this](const BadTimeOutcome&) { ++finished; });
        }
        TestConnections connections;
        BadTimeCleaner cleaner{connections};
        int finished = 0;
    };
    // A message an hour ahead, and the table held so that the cleaner's
    // first deletion waits inside the server until UNLOCK TABLES.
    std::unique_ptr<CountedCleaner> holdAFutureMessage()
    {
        addShared(serverNow().addSecs(3600), QStringLiteral("future"));
        auto counted = std::make_unique<CountedCleaner>(params());
        execOk(db(), QStringLiteral("LOCK TABLES gps_coords WRITE"));
        return counted;
    }

    // The cleaner's deletion is on the server, waiting for the table held
    // (the process list is read while the lock is held: it needs no lock).
    const std::function<bool()> deletionWaits = [this] {
        return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                           "WHERE INFO LIKE 'DELETE FROM gps_coords%'"))
               == 1;
    };

    BadTimeRequest request(quint8 mode, QVector<qint32> ids = {1})
    {
        BadTimeRequest r;
        r.objectIds = ids;
        r.dataSource = toDataSource(mode);
        r.params = params();
        return r;
    }
};

TEST_F(BadTimeTest, SharedTableKeepsTheToleranceAndDeletesBeyondIt)
{
    const QDateTime now = serverNow();
    struct Case {
        int seconds;
        bool stays;
    };
    const Case cases[] = {{-86400, true}, {-60, true}, {0, true}, {300, true}, {540, true},
                          {660, false},   {3600, false}, {86400, false}, {40 * 86400, false}};
    for (const Case& c : cases)
        addShared(now.addSecs(c.seconds), QString::number(c.seconds));
    QSqlDatabase connection = db();
    const BadTimeOutcome out = BadTimeCleaner::deleteFutureMessages(connection, request(0));
    EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join(QLatin1Char('\n')).toStdString();
    QStringList expected;
    for (const Case& c : cases) {
        if (c.stays)
            expected << QString::number(c.seconds);
    }
    EXPECT_EQ(column(db(), QStringLiteral("SELECT namek FROM gps_coords ORDER BY id")), expected);
    EXPECT_EQ(out.rowsDeleted, 4);
}

// The clock of the deletion is the server's UTC clock, whatever time zone the
// session or the server's local time is in: a session five hours east must not
// spare tomorrow's stamps, one eight hours west must not eat the last hours.
TEST_F(BadTimeTest, ServerClockIsReadInStoredTimeWhateverTheSessionZone)
{
    for (const char* zone : {"+05:00", "-08:00", "+00:00"}) {
        execOk(db(), QStringLiteral("DELETE FROM gps_coords"));
        const QDateTime now = serverNow();
        struct Case {
            int seconds;
            bool stays;
        };
        const Case cases[] = {{-6 * 3600, true}, {-3600, true}, {300, true}, {660, false}, {6 * 3600, false}};
        for (const Case& c : cases)
            addShared(now.addSecs(c.seconds), QString::number(c.seconds));

        ScopedConnection own(params(), QStringLiteral("bad_time_zone"));
        ASSERT_TRUE(own.isOpen()) << own.error().toStdString();
        QSqlDatabase connection = own.db();
        execOk(connection, QStringLiteral("SET SESSION time_zone = '%1'").arg(QLatin1String(zone)));
        const BadTimeOutcome out = BadTimeCleaner::deleteFutureMessages(connection, request(0));
        EXPECT_TRUE(out.errors.isEmpty()) << zone;
        QStringList expected;
        for (const Case& c : cases) {
            if (c.stays)
                expected << QString::number(c.seconds);
        }
        EXPECT_EQ(column(db(), QStringLiteral("SELECT namek FROM gps_coords ORDER BY id")), expected) << zone;
    }
}

TEST_F(BadTimeTest, PerObjectTablesOfModeSixAreCleanedEach)
{
    QSqlDatabase connection = db();
    for (qint32 id : {3, 4})
        execOk(connection, perObjectTableStatement(id));
    const QDateTime now = serverNow();
    for (qint32 id : {3, 4}) {
        addOwn(id, now.addSecs(300), QStringLiteral("5 min"));
        addOwn(id, now.addSecs(660), QStringLiteral("11 min"));
        addOwn(id, now.addDays(-1), QStringLiteral("yesterday"));
    }
    addShared(now.addSecs(3600), QStringLiteral("shared"));  // mode 6 leaves gps_coords alone
    // Object 9 has no table: its failure does not stop the others.
    const BadTimeOutcome out = BadTimeCleaner::deleteFutureMessages(connection, request(6, {3, 9, 4}));
    EXPECT_EQ(out.errors.size(), 1);
    EXPECT_EQ(out.rowsDeleted, 2);
    for (qint32 id : {3, 4}) {
        EXPECT_EQ(column(db(), QStringLiteral("SELECT namek FROM %1 ORDER BY id").arg(perObjectTable(id))),
                  (QStringList{QStringLiteral("5 min"), QStringLiteral("yesterday")}));
    }
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 1);
}

// Late in the local evening the stored (UTC) date of a western workstation is
// already tomorrow. Every message of that evening lies in the past and stays,
// for workstations east (negative offset) and west (positive offset) alike.
TEST_F(BadTimeTest, EveryMessageOfTheLocalEveningStays)
{
    const double offsets[] = {-0.125, -0.5, 0.0, 0.25, 5.0 / 24.0, 0.5};  // tzOffset in days
    QSqlDatabase connection = db();
    for (double tzOffset : offsets) {
        execOk(connection, QStringLiteral("DELETE FROM gps_coords"));
        // Now is 23:50 local time; the evening began at 18:00 local.
        const QDateTime localNow(QDate(2024, 3, 9), QTime(23, 50), QTimeZone::utc());
        const qint64 shift = qint64(tzOffset * 86400);
        const QDateTime storedNow = localNow.addSecs(shift);  // stored = local + tzOffset
        for (int minutes = 0; minutes <= 350; minutes += 10)
            addShared(storedNow.addSecs(-minutes * 60), QStringLiteral("evening"));
        addShared(storedNow.addSecs(3 * 3600), QStringLiteral("future"));
        const BadTimeOutcome out = BadTimeCleaner::deleteFutureMessages(connection, request(0), storedNow);
        EXPECT_TRUE(out.errors.isEmpty());
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE namek = 'evening'")), 36)
            << "tzOffset " << tzOffset;
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE namek = 'future'")), 0)
            << "tzOffset " << tzOffset;
    }
}

TEST_F(BadTimeTest, ConditionIsServedByTheDateTimeIndex)
{
    // Enough rows over enough days that a scan would cost more than the index.
    QStringList values;
    for (int i = 0; i < 3000; ++i)
        values << QStringLiteral("(%1, DATE_SUB('2024-03-10', INTERVAL %2 DAY), '12:00:00')").arg(i % 7).arg(i / 10);
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time) VALUES ") + values.join(QLatin1Char(',')));
    execOk(db(), QStringLiteral("ANALYZE TABLE gps_coords"));
    const QStringList plan = rows(db(), QStringLiteral("EXPLAIN DELETE FROM gps_coords WHERE `date` > '2024-03-10' "
                                                       "OR (`date` = '2024-03-10' AND `time` > '10:00:00')"));
    ASSERT_EQ(plan.size(), 1);
    EXPECT_TRUE(plan[0].contains(QLatin1String("\trange\t"))) << plan[0].toStdString();
    EXPECT_TRUE(plan[0].contains(QLatin1String("date_time"))) << plan[0].toStdString();
}

TEST_F(BadTimeTest, OneRunsOneWaitsAndTheMainThreadNeverBlocks)
{
    const auto held = holdAFutureMessage();
    BadTimeCleaner& cleaner = held->cleaner;
    const int& finished = held->finished;
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    EXPECT_TRUE(cleaner.isRunning());
    QElapsedTimer clock;
    clock.start();
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);  // replaces the waiting request
    EXPECT_LT(clock.elapsed(), testCapMs(2000));  // the held message holds the cleaner for as long as the test wants
    EXPECT_TRUE(cleaner.hasPending());
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(finished, 0);  // still held
    execOk(db(), QStringLiteral("UNLOCK TABLES"));

    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while ((cleaner.isRunning() || cleaner.hasPending()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 0);
}

// The end of the program waits, within its bound, for the running deletion
// and the one behind it; a wait told to give up ends at once.
TEST_F(BadTimeTest, FinishBeforeExitWaitsForTheRunningAndTheWaitingDeletionWithinItsBound)
{
    const auto held = holdAFutureMessage();
    BadTimeCleaner& cleaner = held->cleaner;
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(cleaner.finishBeforeExit(300)) << "the held deletion outlasts the bound";
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(cleaner.isRunning());

    NestedWaits::giveUp();
    clock.restart();
    const bool ended = cleaner.finishBeforeExit(10000);
    const qint64 gaveUpAfter = clock.elapsed();
    NestedWaits::resume();
    EXPECT_FALSE(ended);
    EXPECT_LT(gaveUpAfter, 1000) << "a wait told to give up does not wait";

    execOk(db(), QStringLiteral("UNLOCK TABLES"));
    EXPECT_TRUE(cleaner.finishBeforeExit(10000));
    EXPECT_FALSE(cleaner.isRunning());
    EXPECT_FALSE(cleaner.hasPending());
    EXPECT_EQ(held->finished, 2) << "the waiting request ran before the wait ended";
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 0);
}

// The close cuts the links of whatever still waits on the server at its
// bound; a deletion cut so ends, but it did not complete, and the close must
// not count it among what finished.
TEST_F(BadTimeTest, ADeletionCutWhileTheCloseWaitsForItIsNotFinished)
{
    const auto held = holdAFutureMessage();
    BadTimeCleaner& cleaner = held->cleaner;
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    QTimer::singleShot(300, [] { OpenLinks::cutAll(); });
    EXPECT_FALSE(cleaner.finishBeforeExit(testCapMs(kHangCapMs)));
    EXPECT_FALSE(cleaner.isRunning()) << "the cut deletion ended";
    EXPECT_EQ(held->finished, 1);
    execOk(db(), QStringLiteral("UNLOCK TABLES"));
    EXPECT_TRUE(cleaner.finishBeforeExit(1000)) << "nothing runs, nothing failed since";
}

// A deletion the close's own bound cut while earlier steps of the close still
// ran has ended by the time the close waits for it: it did not complete all
// the same. One that failed before the close began is not the close's to say.
TEST_F(BadTimeTest, ADeletionCutAfterTheCloseBeganIsNotFinishedThoughItEndedBeforeTheWait)
{
    const auto held = holdAFutureMessage();
    BadTimeCleaner& cleaner = held->cleaner;
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    ASSERT_TRUE(runEventsUntil(deletionWaits)) << "the deletion never waited for the held table";
    cleaner.closeBegins();
    OpenLinks::cutAll();
    EXPECT_TRUE(runEventsUntil([&] { return !cleaner.isRunning(); })) << "the cut deletion did not end";
    EXPECT_EQ(held->finished, 1);
    EXPECT_FALSE(cleaner.finishBeforeExit(0));
    execOk(db(), QStringLiteral("UNLOCK TABLES"));
}

TEST_F(BadTimeTest, ADeletionThatFailedBeforeTheCloseBeganIsNotSaidAtTheClose)
{
    const auto held = holdAFutureMessage();
    BadTimeCleaner& cleaner = held->cleaner;
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    ASSERT_TRUE(runEventsUntil(deletionWaits)) << "the deletion never waited for the held table";
    OpenLinks::cutAll();
    EXPECT_TRUE(runEventsUntil([&] { return !cleaner.isRunning(); })) << "the cut deletion did not end";
    cleaner.closeBegins();
    EXPECT_TRUE(cleaner.finishBeforeExit(0));
    execOk(db(), QStringLiteral("UNLOCK TABLES"));
}

TEST_F(BadTimeTest, UnreachableServerEndsTheWorkerQuietly)
{
    TestConnections connections(QString(), paramsFor(socketPath() + QStringLiteral(".none"), dbName()));
    BadTimeCleaner cleaner(connections);
    BadTimeOutcome last;
    bool done = false;
    QObject::connect(&cleaner, &BadTimeCleaner::finished, [&](const BadTimeOutcome& o) {
        last = o;
        done = true;
    });
    cleaner.refresh_bads({1}, DataSource::RemoteMySql);
    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_FALSE(last.connected);
    EXPECT_EQ(last.errors.size(), 1);
}

}  // namespace
}  // namespace corvane::test
