// runsql: the direct form raises, the worker form swallows failures, keeps
// the waiting window up for exactly its own wait, and nested calls each wait
// for their own statement.
#include "data/db_error.h"
#include "data/sql_runner.h"
#include "data/wait_indicator.h"
#include "data/write_waits.h"
#include "data/windows/tfmready.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::test {
namespace CORVANE_TU {

// Records what the runner asks of the waiting window.
class RecordingIndicator : public WaitIndicator {
public:
    // The flag keeps only the last state, while the list keeps the history, so a test can tell one
    // long showing from several short ones.
    void showWait() override
    {
        visible = true;
        events << QStringLiteral("show");
    }
    void hideWait() override
    {
        visible = false;
        events << QStringLiteral("hide");
    }
    // The prefix keeps caption entries apart from "show" and "hide", which are counted by exact
    // text.
    void setWaitCaption(const QString& c) override
    {
        caption = c;
        events << QStringLiteral("caption:") + c;
    }
    bool visible = false;
    QString caption;
    QStringList events;
};

// Each test starts with a fresh table t and a runner wired to a recording indicator instead of a
// real window.
class SqlRunnerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from there; without this check the lines
        // below would work on a database that never came up.
        if (HasFatalFailure())
            return;
        // The name stands for the test's open connection, the parameters are for the connection a
        // worker opens itself. The runner gets the address of this object, so a test can change
        // the parameters later and the next call sees them.
        connections = {connectionName(), paramsFor(socketPath(), dbName())};
        runner.setConnections(&connections);
        runner.setWaitIndicator(&indicator);
        // The column note is there to be added again: ALTER TABLE t ADD note is the failing
        // statement of several tests.
        execOk(db(), QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(20)) ENGINE=MyISAM"));
    }

    test::TestConnections connections;
    SqlRunner runner;
    RecordingIndicator indicator;
};

TEST_F(SqlRunnerTest, WorkerFormRunsTheStatementOnItsOwnConnection)
{
    // The last argument 1 chooses the worker form, 0 the direct one. The row is read back over the
    // test's own connection, so the statement has ended by the time runsql returns.
    runner.runsql(QStringLiteral("INSERT INTO t VALUES (1, 'worker')"), 1);
    EXPECT_EQ(column(db(), QStringLiteral("SELECT note FROM t")), QStringList{QStringLiteral("worker")});
    // Just these two entries: without a caption the indicator's text is not touched at all.
    EXPECT_EQ(indicator.events, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
    EXPECT_EQ(runner.waitDepth(), 0);
}

TEST_F(SqlRunnerTest, WorkerFormSwallowsAFailingStatementAndClosesTheWindow)
{
    // Adding a column that exists.
    EXPECT_NO_THROW(runner.runsql(QStringLiteral("ALTER TABLE t ADD note INT"), 1, QStringLiteral("Проверка")));
    // The window must go down and the caption return to the default on failure too, or a failed
    // statement would leave the wait on screen.
    EXPECT_FALSE(indicator.visible);
    EXPECT_EQ(indicator.caption, defaultWaitCaption());
    // The outcome is there for callers that want it.
    const SqlResult r = runner.runOnWorker(QStringLiteral("ALTER TABLE t ADD note INT"));
    // connected with ok false means the server was reached and refused the statement; a server out
    // of reach gives false for both.
    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.ok);
    // MySQL's code for a duplicate column name.
    EXPECT_EQ(r.nativeCode, QStringLiteral("1060"));
}

TEST_F(SqlRunnerTest, DirectFormRaisesInTheCaller)
{
    EXPECT_THROW(runner.runsql(QStringLiteral("ALTER TABLE t ADD note INT"), 0), DbError);
    // EXPECT_THROW cannot look into the exception, so the code is read in a catch. FAIL() ends the
    // test if nothing was thrown.
    try {
        runner.runsql(QStringLiteral("INSERT INTO missing_table VALUES (1)"), 0);
        FAIL() << "no exception";
    } catch (const DbError& e) {
        // MySQL's code for a table that does not exist.
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1146"));
    }
    // A raised error does not spoil the runner or the connection: the next direct statement goes
    // through.
    EXPECT_NO_THROW(runner.runsql(QStringLiteral("INSERT INTO t VALUES (2, 'direct')"), 0));
    EXPECT_TRUE(indicator.events.isEmpty());  // the direct form shows no window
}

TEST_F(SqlRunnerTest, UnreachableServerReturnsWithoutEffect)
{
    // Only the worker's parameters point to a missing socket; db() stays connected and can count
    // the rows afterwards.
    connections.params = paramsFor(socketPath() + QStringLiteral(".none"), dbName());
    EXPECT_NO_THROW(runner.runsql(QStringLiteral("INSERT INTO t VALUES (3, 'lost')"), 1));
    const SqlResult r = runner.runOnWorker(QStringLiteral("INSERT INTO t VALUES (3, 'lost')"));
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Zero rows shows that the worker form does not fall back to the open connection when its own
    // cannot be made.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t")), 0);
    EXPECT_FALSE(indicator.visible);
}

TEST_F(SqlRunnerTest, NestedCallsEachWaitForTheirOwnStatement)
{
    // While the outer statement sleeps, a timer starts a short inner one.
    QStringList order;
    bool innerRowSeen = false;
    // Fires inside the outer call's wait, so the inner runsql runs on top of it on the same stack
    // and has to return first. The inner caption must then give way to the outer one again.
    QTimer::singleShot(100, [&] {
        runner.runsql(QStringLiteral("INSERT INTO t VALUES (20, 'inner')"), 1, QStringLiteral("Внутренний"));
        order << QStringLiteral("inner returned");
        innerRowSeen = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 20")) == 1;
        EXPECT_TRUE(indicator.visible);  // the outer call still waits
        EXPECT_EQ(indicator.caption, QStringLiteral("Внешний"));
    });
    // An undisturbed SLEEP returns 0, so the row gets id 10 + 0 = 10. The 0.8 s leave room for the
    // timer to fire at 100 ms while this call still waits.
    runner.runsql(QStringLiteral("INSERT INTO t SELECT 10 + SLEEP(0.8), 'outer'"), 1, QStringLiteral("Внешний"));
    order << QStringLiteral("outer returned");
    // The outer call returned only when its own statement had ended.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 10")), 1);
    // Set inside the timer's call right after the inner runsql returned: that call waited for its
    // own row, not just for some statement to end.
    EXPECT_TRUE(innerRowSeen);
    EXPECT_EQ(order, (QStringList{QStringLiteral("inner returned"), QStringLiteral("outer returned")}));
    // One window for both waits.
    EXPECT_EQ(indicator.events.count(QStringLiteral("show")), 1);
    EXPECT_EQ(indicator.events.count(QStringLiteral("hide")), 1);
    EXPECT_EQ(indicator.caption, defaultWaitCaption());
}

TEST_F(SqlRunnerTest, EventsAreProcessedWhileTheWorkerRuns)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    runner.runsql(QStringLiteral("DO SLEEP(0.4)"), 1);
    // 0.4 s at 20 ms leaves room for about 20 ticks; the low bound of 5 tolerates a slow machine,
    // yet a wait that blocks the event loop gives none.
    EXPECT_GE(ticks, 5);
}

// A statement on the runner's worker that waits for a table another
// workstation holds is told as the database workers' writes are: the
// notice names the table while it waits (the window turns meanwhile) and
// goes once it has landed; the row is stored.
TEST_F(SqlRunnerTest, AWorkerStatementWaitingOnAHeldTableIsToldUntilItLands)
{
    WriteWaits waits;
    std::vector<QStringList> told;
    std::unique_ptr<TableLock> lock;
    // Connected before the lock is taken, hence the test for a null lock. The release has to
    // happen here: the main thread is inside runOnWorker and reaches no later line until the
    // insert lands.
    QObject::connect(&waits, &WriteWaits::changed, &waits, [&](const QStringList& tables) {
        told.push_back(tables);
        if (!tables.isEmpty() && lock) {
            EXPECT_TRUE(lock->held());
            lock->release();  // from inside the runner's wait
        }
    });
    // A READ lock is enough to hold up an insert from another connection. The time cap keeps a
    // missed notice from hanging the test.
    lock = std::make_unique<TableLock>(paramsFor(socketPath(), dbName()), QStringLiteral("LOCK TABLES t READ"),
                                       testCapMs(kHangCapMs));
    ASSERT_TRUE(lock->locked());
    const SqlResult r = runner.runOnWorker(QStringLiteral("INSERT INTO t VALUES (5, 'held')"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // The closing notice may come after runOnWorker has returned, so events run on until both
    // notices are in: first the list with t, then the empty one.
    ASSERT_TRUE(runEventsUntil([&] { return waits.tables().isEmpty() && told.size() == 2; }));
    EXPECT_EQ(told, (std::vector<QStringList>{{QStringLiteral("t")}, {}}));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT note FROM t WHERE id=5")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("held"));
}

TEST_F(SqlRunnerTest, WaitingWindowShowsTheCaptionDuringTheRunOnly)
{
    TfmReady ready;
    // Puts the real window in place of the recording indicator that SetUp installed.
    runner.setWaitIndicator(&ready);
    auto* label7 = ready.findChild<QLabel*>(QStringLiteral("Label7"));
    ASSERT_NE(label7, nullptr);
    QString seen;
    bool visibleDuring = false;
    // Reads the window from within the wait, 100 ms into a statement of 400 ms; after runsql
    // returns it is hidden and the default text is back.
    QTimer::singleShot(100, [&] {
        seen = label7->text();
        visibleDuring = ready.isVisible();
    });
    runner.runsql(QStringLiteral("DO SLEEP(0.4)"), 1, QStringLiteral("Создание таблиц"));
    EXPECT_EQ(seen, QStringLiteral("Создание таблиц"));
    EXPECT_TRUE(visibleDuring);
    EXPECT_FALSE(ready.isVisible());
    EXPECT_EQ(label7->text(), QStringLiteral("Идет обработка данных."));

    // An empty caption leaves the line as it is.
    label7->setText(QStringLiteral("Свой текст"));
    // Neither the start nor the end of such a call writes the label; a reset to the default text
    // at the end would wipe out the custom one.
    runner.runsql(QStringLiteral("DO 1"), 1);
    EXPECT_EQ(label7->text(), QStringLiteral("Свой текст"));
}

TEST(TfmReadyWindow, HasItsDocumentedShape)
{
    TfmReady ready;
    EXPECT_EQ(ready.objectName(), QStringLiteral("fmReady"));
    EXPECT_EQ(ready.size(), QSize(209, 171));
    EXPECT_TRUE(ready.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(ready.windowFlags() & Qt::FramelessWindowHint);
    // The parts are found by object name and type, so renaming a child or changing its class makes
    // findChild return null.
    auto* label8 = ready.findChild<QLabel*>(QStringLiteral("Label8"));
    ASSERT_NE(label8, nullptr);
    EXPECT_EQ(label8->text(), QStringLiteral("Пожалуйста подождите."));
    ASSERT_NE(ready.findChild<QLabel*>(QStringLiteral("imGlobus")), nullptr);
}

TEST(TfmReadyWindow, AnimationShowsPicturesOneToFiveThenZeroEveryTick)
{
    TfmReady ready;
    // Eight pictures, though only six take part in the animation. Each is filled with its own red,
    // 10 + 30 * i, from 10 up to 220, so the colour tells which one is shown.
    QVector<QPixmap> frames;
    for (int i = 0; i < 8; ++i) {
        QPixmap p(200, 163);
        p.fill(QColor(10 + 30 * i, 0, 0));
        frames << p;
    }
    ready.setFrames(frames);
    auto* picture = ready.findChild<QLabel*>(QStringLiteral("imGlobus"));
    auto* timer = ready.findChild<QTimer*>(QStringLiteral("tmGlobus"));
    ASSERT_TRUE(picture && timer);
    // Reads a point near the middle of the 200 x 163 picture; the index comes back as (red - 10) /
    // 30, so red 70 is picture 2.
    auto shown = [&] { return picture->pixmap().toImage().pixelColor(100, 80).red(); };

    ready.showWait();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_EQ(shown(), 10);  // picture 0 when the window appears
    QList<int> seen;
    for (int tick = 0; tick < 8; ++tick) {
        // Raises the tick by hand instead of waiting 100 ms for it. No events are processed in the
        // loop, so the running timer cannot slip in a tick of its own.
        QMetaObject::invokeMethod(timer, "timeout");
        seen << (shown() - 10) / 30;
    }
    // Eight ticks go past the wrap: after picture 5 comes 0, then 1 and 2. Pictures 6 and 7 must
    // not appear.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 0, 1, 2}));
    ready.hideWait();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(ready.isVisible());
}

}  // namespace
}  // namespace corvane::test
