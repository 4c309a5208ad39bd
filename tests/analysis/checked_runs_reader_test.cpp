// The reading of the checked completed runs in its worker: what it reads is
// what the store reads on the caller's connection, a stop ends it before
// its next run, and its end does not wait for a table another workstation
// holds.
#include "analysis/checked_runs_reader.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <optional>

namespace corvane::test {
namespace CORVANE_TU {

// The handlers copy what the reader signals into progress and answer, and the tests inspect these
// after running the event loop. An empty answer means that finished has not arrived yet.
class CheckedRunsReaderTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here.
        if (HasFatalFailure())
            return;
        QObject::connect(&reader, &CheckedRunsReader::progress, &reader, [this](int done, int total) {
            progress << QStringLiteral("%1/%2").arg(done).arg(total);
        });
        QObject::connect(&reader, &CheckedRunsReader::finished, &reader,
                         [this](const CheckedRunsAnswer& a) { answer = a; });
    }
    // Inserts an inactive run and returns its generated id. A failed insert is reported, but the
    // test goes on.
    qint64 addRun(qint32 idObj, const QString& start, const QString& stop)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO schedule_objects (id_obj, name_obj, start_time, stop_time, user_start, "
                                 "user_stop, active, id_schedule, name_schedule) VALUES (?, 'obj', ?, ?, 'u1', 'u2', "
                                 "FALSE, 1, 'Маршрут')"));
        q.addBindValue(idObj);
        q.addBindValue(start);
        q.addBindValue(stop);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    // Runs the event loop until the answer is in; false means that the time ran out first.
    bool answered(int ms = kHangCapMs)
    {
        return runEventsUntil([this] { return answer.has_value(); }, ms);
    }

    CheckedRunsReader reader;
    QStringList progress;
    std::optional<CheckedRunsAnswer> answer;
};

TEST_F(CheckedRunsReaderTest, ItReadsWhatTheStoreReadsInTheOrderAsked)
{
    const qint64 a = addRun(7, QStringLiteral("2024-03-05 07:00:00"), QStringLiteral("2024-03-05 13:00:00"));
    const qint64 b = addRun(8, QStringLiteral("2024-03-06 07:00:00"), QStringLiteral("2024-03-06 09:30:00"));
    RunReadSettings settings;
    settings.radiusMetres = 250;
    // The middle id is larger than both inserted ones, for example 4 for ids 1 and 2, so it
    // matches no run. It shows that a missing run keeps its place and does not end the reading.
    // Asking for b before a tells the requested order from the id order.
    ASSERT_TRUE(reader.read({b, a + b + 1, a}, settings, params()));
    EXPECT_TRUE(reader.busy());
    ASSERT_TRUE(answered());
    EXPECT_FALSE(reader.busy());
    EXPECT_FALSE(answer->stopped);
    EXPECT_TRUE(answer->error.isEmpty());
    EXPECT_EQ(progress, (QStringList{"1/3", "2/3", "3/3"}));
    ASSERT_EQ(answer->runs.size(), 3);
    EXPECT_FALSE(answer->runs[1].found);  // gone
    EXPECT_EQ(answer->runs[1].id, a + b + 1);
    NamedConnection mine(db());
    RunReportStore store(mine);
    // Index 1 is the missing run, so just the two found ones are compared with the store.
    for (const int i : {0, 2}) {
        const CheckedRunRead& r = answer->runs[i];
        ASSERT_TRUE(r.found);
        const std::optional<CompletedRun> run = store.run(r.id);
        ASSERT_TRUE(run);
        const RunEvaluationInput in = store.load(*run, settings);
        EXPECT_EQ(r.input.run.id, run->id);
        EXPECT_EQ(r.input.run.idObj, run->idObj);
        EXPECT_EQ(r.input.run.start, run->start);
        EXPECT_EQ(r.input.run.stop, run->stop);
        EXPECT_EQ(r.input.radiusMetres, 250);
        EXPECT_EQ(r.input.scheduleFound, in.scheduleFound);
        EXPECT_EQ(r.input.points.size(), in.points.size());
    }
}

TEST_F(CheckedRunsReaderTest, AStopEndsTheReadingBeforeItsNextRun)
{
    const qint64 a = addRun(7, QStringLiteral("2024-03-05 07:00:00"), QStringLiteral("2024-03-05 13:00:00"));
    // The write lock holds up the reader at its first run, so that the stop arrives while the
    // reading is under way.
    auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES schedule_objects WRITE"), 60000);
    ASSERT_TRUE(lock->locked());
    ASSERT_TRUE(reader.read({a, a, a}, RunReadSettings{}, params()));
    EXPECT_FALSE(reader.read({a}, RunReadSettings{}, params()));  // one at a time
    runEventsFor(200);
    // Silence after 200 ms shows that the reader is waiting for the table.
    EXPECT_FALSE(answer.has_value());
    // The stop has to precede the release; otherwise the reader could get through all three runs
    // before hearing of it.
    reader.stop();
    lock->release();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(answer->stopped);
    EXPECT_LE(answer->runs.size(), 1);  // at most the run it was reading
}

TEST_F(CheckedRunsReaderTest, TheEndDoesNotWaitForAHeldTable)
{
    const qint64 a = addRun(7, QStringLiteral("2024-03-05 07:00:00"), QStringLiteral("2024-03-05 13:00:00"));
    TableLock lock(params(), QStringLiteral("LOCK TABLES schedule_objects WRITE"), 60000);
    ASSERT_TRUE(lock.locked());
    // A separate reader on the heap, so that the test chooses the moment of its destruction.
    auto ending = std::make_unique<CheckedRunsReader>();
    bool finished = false;
    QObject::connect(ending.get(), &CheckedRunsReader::finished, [&] { finished = true; });
    ASSERT_TRUE(ending->read({a}, RunReadSettings{}, params()));
    runEventsFor(300);
    // The destructor runs while the table is still locked. If the lock is still held afterwards,
    // the destructor returned without waiting for it.
    ending.reset();
    EXPECT_TRUE(lock.held()) << "the end waited for the held table";
    // One more turn of the event loop gives a late finished signal the chance to show up; none may
    // come from a destroyed reader.
    runEventsFor(100);
    EXPECT_FALSE(finished);
}

TEST_F(CheckedRunsReaderTest, AConnectionThatDoesNotOpenIsTheAnswersError)
{
    ConnectionParams bad = params();
    // With no such socket the connection cannot open, so it does not matter whether run 1 exists.
    // The call to read still returns true, and the failure arrives later through the answer, with
    // no runs in it.
    bad.socketPath = QStringLiteral("/nonexistent/socket");
    ASSERT_TRUE(reader.read({1}, RunReadSettings{}, bad));
    ASSERT_TRUE(answered());
    EXPECT_FALSE(answer->error.isEmpty());
    EXPECT_TRUE(answer->runs.isEmpty());
}

}  // namespace
}  // namespace corvane::test
