// The control points after the settlements directory in their worker: the
// main thread goes on while the run waits for a held table, the caption and
// the outcome come back through queued signals, a stop ends the run, and the
// names are the same as those of the computation on the caller's thread.
#include "analysis/settlement_points_worker.h"
#include "tests/analysis/control_points_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane::test {
namespace CORVANE_TU {

constexpr double kLon = 37.5, kLat = 55.5;

struct NoSteps : SettlementPointsSteps {
    void caption(const QString&) override {}
    bool breakRequested() override { return false; }
    void report(const QString&) override {}
};

class SettlementPointsWorkerTest : public ControlPointsDb {
protected:
    void SetUp() override
    {
        ControlPointsDb::SetUp();
        if (HasFatalFailure())
            return;
        QObject::connect(&worker, &SettlementPointsWorker::caption, &worker,
                         [this](const QString& text) { captions << text; });
        QObject::connect(&worker, &SettlementPointsWorker::report, &worker,
                         [this](const QString& line) { reports << line; });
        QObject::connect(&worker, &SettlementPointsWorker::finished, &worker,
                         [this](const SettlementPointsOutcome& o) { outcome = o; });
    }
    void settlements()
    {
        exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES "
                            "('Север', 'Первый', 37.5, 55.5), ('Север', 'Второй', 37.52, 55.51), "
                            "('Юг', 'Третий', 38.0, 55.0)"));
    }
    // `n` unnamed positions spread over the three settlements and beyond.
    void positions(int n)
    {
        QString values;
        for (int i = 0; i < n; ++i)
            values += QStringLiteral("%1(1, %2, %3, 255, '%4')")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(55.0 + (i % 70) * 0.01, 0, 'f', 6)
                          .arg(37.4 + (i % 90) * 0.01, 0, 'f', 6)
                          .arg(i % 3 ? QStringLiteral("NOP") : QStringLiteral("-"));
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, lat, lon, message, contr) VALUES ") + values);
    }
    // contr and lcontr of every position, by id.
    QStringList names()
    {
        QStringList out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT id, contr, lcontr FROM gps_coords ORDER BY id")));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                       + QString::number(q.value(2).toDouble(), 'f', 1);
        return out;
    }
    int namedCount()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE contr LIKE '%\\\\\\\\%'")) && q.next());
        return q.value(0).toInt();
    }
    bool ended(int ms = kHangCapMs)
    {
        return runEventsUntil([this] { return outcome.has_value(); }, ms);
    }

    SettlementPointsWorker worker;
    QStringList captions;
    QStringList reports;
    std::optional<SettlementPointsOutcome> outcome;
};

TEST_F(SettlementPointsWorkerTest, AHeldTableLeavesTheMainThreadFreeAndTheRunEndsOnceFreed)
{
    settlements();
    positions(250);
    auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 60000);
    ASSERT_TRUE(lock->locked());
    ASSERT_TRUE(worker.start(SettlementPointsJob{}, params()));
    EXPECT_TRUE(worker.running());
    EXPECT_FALSE(worker.start(SettlementPointsJob{}, params()));  // one run at a time
    PostedEvents events;
    events.post();
    runEventsFor(300);
    EXPECT_EQ(events.ran, 1);  // the main thread's events run meanwhile
    EXPECT_FALSE(outcome.has_value());
    lock->release();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(outcome->completed);
    EXPECT_EQ(outcome->candidates, 250);
    EXPECT_FALSE(worker.running());
    EXPECT_EQ(captions, (QStringList{"1/250", "101/250", "201/250"}));
    EXPECT_GT(namedCount(), 0);
}

// The same fixture named on the caller's thread and in the worker.
TEST_F(SettlementPointsWorkerTest, TheNamesAreThoseOfTheComputationOnTheCallersThread)
{
    settlements();
    positions(700);
    SettlementPointsJob job;
    job.radiusKm = 3;
    NoSteps steps;
    ASSERT_TRUE(calcSettlementPoints(db(), job, steps).completed);
    const QStringList direct = names();
    exec(QStringLiteral("UPDATE gps_coords SET contr=IF(id % 3 = 1, '-', 'NOP'), lcontr=0"));
    ASSERT_NE(names(), direct);
    ASSERT_TRUE(worker.start(job, params()));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(outcome->completed);
    EXPECT_EQ(names(), direct);
    EXPECT_GT(namedCount(), 0);
}

// The break button and the program's close reach the run through the stop
// check, looked at on the main thread; stop() is the same without it.
TEST_F(SettlementPointsWorkerTest, AStopEndsTheRunWithoutItsLastBatch)
{
    for (const bool byCheck : {true, false}) {
        SCOPED_TRACE(byCheck ? "stop check" : "stop()");
        exec(QStringLiteral("DELETE FROM gps_coords"));
        exec(QStringLiteral("DELETE FROM sdir_settlements"));
        settlements();
        positions(300);
        outcome.reset();
        bool stopAsked = false;
        auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 60000);
        ASSERT_TRUE(lock->locked());
        ASSERT_TRUE(worker.start(SettlementPointsJob{}, params(), {&stopAsked, nullptr}));
        runEventsFor(100);
        if (byCheck)
            stopAsked = true;
        else
            worker.stop();
        runEventsFor(3 * SettlementPointsWorker::kStopLookMs);
        lock->release();
        ASSERT_TRUE(ended());
        EXPECT_TRUE(outcome->interrupted);
        EXPECT_FALSE(outcome->completed);
        EXPECT_EQ(namedCount(), 0);
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE contr='NOP'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 200);  // the final "-" was not written either
    }
}

// The program's end: the worker goes with its run while the directory is
// still held, instead of waiting for the other workstation.
TEST_F(SettlementPointsWorkerTest, TheEndDoesNotWaitForAHeldTable)
{
    settlements();
    positions(10);
    TableLock lock(params(), QStringLiteral("LOCK TABLES sdir_settlements WRITE"), 60000);
    ASSERT_TRUE(lock.locked());
    auto ending = std::make_unique<SettlementPointsWorker>();
    bool finished = false;
    QObject::connect(ending.get(), &SettlementPointsWorker::finished, [&] { finished = true; });
    ASSERT_TRUE(ending->start(SettlementPointsJob{}, params()));
    runEventsFor(300);
    ending.reset();
    EXPECT_TRUE(lock.held()) << "the end waited for the held table";
    runEventsFor(100);
    EXPECT_FALSE(finished);  // nobody is left to be told
    EXPECT_EQ(namedCount(), 0);
}

TEST_F(SettlementPointsWorkerTest, AConnectionThatDoesNotOpenIsReported)
{
    ConnectionParams bad = params();
    bad.socketPath = QStringLiteral("/nonexistent/socket");
    ASSERT_TRUE(worker.start(SettlementPointsJob{}, bad));
    ASSERT_TRUE(ended());
    EXPECT_FALSE(outcome->completed);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Контрольные точки: нет соединения с базой")));
}

}  // namespace
}  // namespace corvane::test
