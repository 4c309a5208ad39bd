// The control-point run in its worker thread: results come back through
// queued signals; a second start never waits on the first.
#include "analysis/control_points_worker.h"
#include "tests/analysis/control_points_fixture.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs the event loop until `done` or the time is up.
template <class F>
bool waitFor(F done, int ms = kHangCapMs)
{
    const int capMs = testCapMs(ms);
    QElapsedTimer t;
    t.start();
    // The worker's signals are queued and are delivered only while this thread handles events, so
    // a plain sleep here would never see a result.
    while (!done() && t.elapsed() < capMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents() returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    // Asked once more, so a result that arrived in the last round counts even when the time has
    // just run out.
    return done();
}

class ControlPointsWorkerTest : public ControlPointsDb {
protected:
    void SetUp() override
    {
        ControlPointsDb::SetUp();
        // A fatal failure in the base SetUp() leaves only that function, so without this check the
        // inserts would go to a database that may not be there.
        if (HasFatalFailure())
            return;
        bookmark(QStringLiteral("Депо"), 37.6, 55.75, 100000);
        QString values;
        // Twenty thousand rows give a run long enough to be cut in the middle. They share 1000
        // latitudes, the farthest about 1.1 km from the bookmark, so every one of them can be
        // named.
        for (int i = 0; i < 20000; ++i)
            values += QStringLiteral("%1(1, '2026-12-13', '10:00:00', %2, 37.6, 255, 'NOP')")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(55.75 + (i % 1000) * 1e-5, 0, 'f', 8);
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message, contr) VALUES ") + values);
    }
    ControlPointsJob fullJob()
    {
        ControlPointsJob j = job();
        j.radius = 100000;
        // Each run starts over on all the rows, including those that a cut run has already named.
        j.onlyNew = false;
        // The one object begins unnamed and unflagged, so a test can tell that the list returned
        // with `finished` was updated.
        j.objects = {{1, QStringLiteral("NOP"), false, 0, 55.75, 37.6}};
        return j;
    }
    int named()
    {
        QSqlQuery q(db());
        // Counted over the test's own connection, not the worker's, so it sees what the worker has
        // stored on the server.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE contr='Депо'")) && q.next());
        return q.value(0).toInt();
    }
};

TEST_F(ControlPointsWorkerTest, ASecondStartEndsTheFirstWithoutWaitingForIt)
{
    ControlPointsWorker worker;
    int cleared = 0;
    // With the worker as context the lambdas run in this thread, from the event loop inside
    // waitFor(). The counters need no lock for that reason.
    QObject::connect(&worker, &ControlPointsWorker::progressCleared, &worker, [&] { ++cleared; });
    std::vector<ControlPointsOutcome> outcomes;
    std::vector<CtrlObjectEntry> lastObjects;
    QObject::connect(&worker, &ControlPointsWorker::finished, &worker, [&](const std::vector<CtrlObjectEntry>& o, const ControlPointsOutcome& r) {
        outcomes.push_back(r);
        lastObjects = o;
    });
    worker.start(fullJob(), params());
    // No events are handled between the two starts, so the first run cannot have been reported as
    // finished yet.
    worker.start(fullJob(), params());
    // The main thread did not wait for the run: the second is still going
    // and (below) the first was cut, not run to its end.
    EXPECT_TRUE(worker.running());
    waitFor([&] { return outcomes.size() >= 2; });
    // Fatal, since the outcomes are indexed below. The cut run has to report too, and before the
    // one that replaced it.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].completed);
    EXPECT_TRUE(outcomes[1].completed);
    EXPECT_EQ(worker.started(), 2);
    EXPECT_FALSE(worker.running());
    EXPECT_EQ(named(), 20000);
    // At least once for each run: the cut one must not leave its progress on display.
    EXPECT_GE(cleared, 2);
    ASSERT_EQ(lastObjects.size(), 1u);
    EXPECT_EQ(lastObjects[0].contr, QStringLiteral("Депо"));
    EXPECT_TRUE(lastObjects[0].flag);
}

TEST_F(ControlPointsWorkerTest, UpdatesDuringARunFollowItOnce)
{
    ControlPointsWorker worker;
    std::vector<bool> completed;
    QObject::connect(&worker, &ControlPointsWorker::finished, &worker,
                     [&](const std::vector<CtrlObjectEntry>&, const ControlPointsOutcome& r) { completed.push_back(r.completed); });
    ControlPointsJob update = fullJob();
    // This is what separates an update from the full job of the test above: a new request does not
    // cut a run that takes only new rows, it waits for it.
    update.onlyNew = true;
    worker.start(update, params());
    // Two requests while the first run is busy merge into one run after it.
    worker.start(update, params());
    worker.start(update, params());
    waitFor([&] { return completed.size() >= 2; });
    // Its result is not checked: it is expected to wait out the 500 ms, giving an unwanted third
    // run time to show up.
    waitFor([&] { return completed.size() >= 3; }, 500);  // no third run
    EXPECT_EQ(completed, (std::vector<bool>{true, true}));  // the first ran to its end; two asks, one more run
    EXPECT_EQ(worker.started(), 2);
    EXPECT_EQ(named(), 20000);
}

TEST_F(ControlPointsWorkerTest, DestroyingTheWorkerDuringARunStopsIt)
{
    QElapsedTimer t;
    t.start();
    {
        ControlPointsWorker worker;
        worker.start(fullJob(), params());
        // Gives the thread time to get into its work, so that the destructor meets a run in
        // progress.
        QThread::msleep(50);
    }
    // The time includes the destructor at the end of the block, which must stop the run. No event
    // loop turns here, so it cannot depend on a queued signal being handled.
    EXPECT_LT(t.elapsed(), testCapMs(30000));
}

TEST_F(ControlPointsWorkerTest, RunAfterRunUseOneConnectionAndAConnectionThatWentIsOpenedAnew)
{
    // Automatic tracking asks for a run every pass: the worker keeps its
    // connection instead of opening one per run.
    ControlPointsWorker worker;
    std::vector<bool> completed;
    QObject::connect(&worker, &ControlPointsWorker::finished, &worker,
                     [&](const std::vector<CtrlObjectEntry>&, const ControlPointsOutcome& r) { completed.push_back(r.completed); });
    ControlPointsJob update = fullJob();
    update.onlyNew = true;
    for (size_t pass = 1; pass <= 3; ++pass) {
        worker.start(update, params());
        // Each pass ends before the next is asked for, so no two requests merge. The first names
        // all the rows; the later ones find none at NOP and still have to finish.
        ASSERT_TRUE(waitFor([&] { return completed.size() == pass; }));
    }
    EXPECT_EQ(completed, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(worker.connectionsOpened(), 1);

    // The server drops the worker's connection between two passes (a
    // restart): the next pass opens it anew and runs.
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID FROM INFORMATION_SCHEMA.PROCESSLIST "
                                          "WHERE DB = DATABASE() AND ID <> CONNECTION_ID()")));
        // The ids are collected first and the connections closed afterwards, so the list is
        // complete before anything is killed.
        QStringList others;
        while (q.next())
            others << q.value(0).toString();
        // The worker's idle connection has to be among them; an empty list would mean that it was
        // not kept open.
        ASSERT_FALSE(others.isEmpty());
        for (const QString& id : others)
            QSqlQuery(db()).exec(QStringLiteral("KILL ") + QString::number(id.toLongLong()));
    }
    worker.start(update, params());
    ASSERT_TRUE(waitFor([&] { return completed.size() == 4; }));
    EXPECT_TRUE(completed.back());
    // The first one and the one that took its place: the lost connection costs one new opening,
    // and the pass itself completes.
    EXPECT_EQ(worker.connectionsOpened(), 2);
}

TEST_F(ControlPointsWorkerTest, AConnectionThatFailsIsReported)
{
    ControlPointsWorker worker;
    int finished = 0;
    QStringList reports;
    // The lambda takes none of the signal's arguments, which Qt permits; only the number of calls
    // matters here.
    QObject::connect(&worker, &ControlPointsWorker::finished, &worker, [&] { ++finished; });
    QObject::connect(&worker, &ControlPointsWorker::report, &worker, [&](const QString& line) { reports << line; });
    ConnectionParams bad = params();
    bad.database = QStringLiteral("no_such_database");
    worker.start(fullJob(), bad);
    // `finished` comes even when the run could not begin, so a caller waiting for it is not left
    // hanging.
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(named(), 0);
}

}  // namespace
}  // namespace corvane::test
