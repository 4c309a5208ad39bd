// The close of the whole program as its entry wires it while its database
// server hangs (SIGSTOP) after the login: the program's own private server,
// and a networked server. The process must end within the close's bound
// whatever the server does: from the request (SIGTERM's way out) to the end
// of the run, the teardown of every worker included. What did not land is
// said in the log, and the program's own hung server is not left behind
// (a next start would be refused as a second copy).
//
// A close that waits for the hung server would wait for ever: a watchdog
// lets the server go on after a generous cap, so that such a close ends
// and the test fails on the time it took instead of hanging.
#include "app/program.h"
#include "app/service_plans_wiring.h"
#include "app/wired_program.h"
#include "data/closing_links.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "platform/appdir.h"
#include "platform/private_db_server.h"
#include "shell/params_file.h"
#include "shell/shutdown.h"
#include "tests/app/wired_run.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/watchdog.h"

#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace corvane {
namespace CORVANE_TU {

// The close's bound: the program ends within this of the request.
constexpr int kCloseBoundMs = 10000;
// What the test allows (the bound and the teardown on a busy machine).
constexpr int kAllowedMs = 20000;
// What the teardown after the close may take: at most the rest of one
// connect the close began with its own bounds (a save it gave up), and
// never a connect to the hung server with the ordinary bounds.
constexpr int kTeardownMs = kClosingLinkSeconds * 1000 + 500;
// When the watchdog lets the hung server go on: far past the bound, so
// that a close that waited for the server is told apart.
constexpr int kWatchdogMs = 90000;
static_assert(kAllowedMs < kWatchdogMs);
static_assert(kCloseBoundMs < kAllowedMs);

// A started run with one object whose state the close saves.
void addObject(test::WiredRun& run)
{
    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (7, 'Truck 7', 1)")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(run.wired->program().refresh_all_objects());
    ASSERT_FALSE(run.wired->program().objects().allObjects.empty());
}

struct CloseOutcome {
    qint64 closedMs = -1;  // from the request to the process's end
    qint64 endedMs = -1;   // ... to the end of the run's teardown
    int ended = 0;
    QString log;
};

// The termination request as SIGTERM makes it, then the run's teardown.
CloseOutcome closeAndTearDown(std::unique_ptr<test::WiredRun>& run)
{
    CloseOutcome out;
    QElapsedTimer clock;
    clock.start();
    run->wired->program().shutdown().terminationRequested();
    out.closedMs = clock.elapsed();
    out.ended = run->process.ended;
    out.log = run->logLines().join(QLatin1Char('\n'));
    run.reset();
    out.endedMs = clock.elapsed();
    std::printf("close: %lld ms, with the teardown: %lld ms\n", static_cast<long long>(out.closedMs),
                static_cast<long long>(out.endedMs));
    return out;
}

void expectEndedInTime(const CloseOutcome& out)
{
    EXPECT_EQ(out.ended, 1);
    EXPECT_LT(out.endedMs, testCapMs(kAllowedMs)) << "the close waited for the hung server";
    // The process lives on through the teardown after the close: a worker
    // still connecting to the hung server there keeps it (a state save the
    // close started with the ordinary ten-second connect did).
    EXPECT_LT(out.endedMs - out.closedMs, testCapMs(kTeardownMs)) << "the teardown waited for the hung server";
    EXPECT_LT(out.endedMs, testCapMs(kCloseBoundMs)) << "the process outlived the close's bound";
    EXPECT_TRUE(out.log.contains(QStringLiteral("При закрытии программы не сохранено"))) << out.log.toStdString();
    EXPECT_TRUE(out.log.contains(QStringLiteral("состояние объектов"))) << out.log.toStdString();
}

// The program's own private server under a fresh data root.
class CloseOwnHungServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), defaultConnectionValues(false)));
    }
    void TearDown() override
    {
        // Whatever is left of the server goes on and is stopped.
        PrivateDbServer server(dataDir());
        test::signalAll(server.serverPids(), SIGCONT);
        server.stop();
        setAppDir(before);
    }
    QString dataDir() const { return home.path() + QStringLiteral("/mysql/data"); }

    QTemporaryDir home;
    QString before;
};

TEST_F(CloseOwnHungServer, TheCloseEndsInTimeKillsTheServerAndSaysWhatWasNotSaved)
{
    auto run = std::make_unique<test::WiredRun>(nullptr);
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(run->wired->program().ownsPrivateServer());
    addObject(*run);
    const QList<qint64> pids = PrivateDbServer(dataDir()).serverPids();
    ASSERT_FALSE(pids.isEmpty());

    test::signalAll(pids, SIGSTOP);
    CloseOutcome out;
    {
        test::Watchdog watchdog(testCapMs(kWatchdogMs), [pids] { test::signalAll(pids, SIGCONT); });
        out = closeAndTearDown(run);
    }
    expectEndedInTime(out);
    // Gone, not merely let go: nothing of it is left on the data root.
    QElapsedTimer t;
    t.start();
    while (!PrivateDbServer(dataDir()).serverPids().isEmpty() && t.elapsed() < testCapMs(30000))
        QThread::yieldCurrentThread();
    EXPECT_TRUE(PrivateDbServer(dataDir()).serverPids().isEmpty()) << "the hung server was left running";
}

// When the server of a data root is gone, measured on a thread of its own
// from the moment it is made (just before the close is asked for).
class ServerEndWatch {
public:
    explicit ServerEndWatch(QString dataDir)
        : thread_([this, dataDir = std::move(dataDir)] {
              const QDeadlineTimer cap(testCapMs(kWatchdogMs));
              while (!stop_ && !cap.hasExpired()) {
                  if (PrivateDbServer(dataDir).serverPids().isEmpty()) {
                      goneMs_ = clock_.elapsed();
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~ServerEndWatch()
    {
        stop_ = true;
        thread_.join();
    }
    // Waits for the watch's end; -1 when the server was never seen gone.
    qint64 goneMs()
    {
        thread_.join();
        thread_ = std::thread([] {});
        return goneMs_;
    }

private:
    QElapsedTimer clock_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::atomic<bool> stop_{false};
    std::atomic<qint64> goneMs_{-1};
    std::thread thread_;
};

// The own server at the close: hung (SIGSTOP), or answering while another
// session holds the tables the close and an open window write and read
// (gps_coords, params, bookmarks, s_plan). The saves wait their bound
// either way; the server's stop comes after them and must not add a wait
// of its own up to the server's bound: a held table of another session
// does not hold SHUTDOWN, and a server that greets no one is killed soon
// after its SIGTERM. Both are gone before the server's bound has passed.
enum class OwnServerAtClose { Hung, TablesHeld };

class CloseOwnServerStop : public CloseOwnHungServer, public ::testing::WithParamInterface<OwnServerAtClose> {};

TEST_P(CloseOwnServerStop, TheServerIsGoneBeforeItsOwnBoundAfterTheSavesGaveUp)
{
    const bool hung = GetParam() == OwnServerAtClose::Hung;
    auto run = std::make_unique<test::WiredRun>(nullptr);
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(run->wired->program().ownsPrivateServer());
    addObject(*run);
    const QList<qint64> pids = PrivateDbServer(dataDir()).serverPids();
    ASSERT_FALSE(pids.isEmpty());

    std::unique_ptr<test::TableLock> held;
    if (hung) {
        test::signalAll(pids, SIGSTOP);
    } else {
        held = std::make_unique<test::TableLock>(
            run->wired->program().data().localParams(),
            QStringLiteral("LOCK TABLES gps_coords WRITE, params WRITE, bookmarks WRITE, s_plan WRITE"),
            testCapMs(kWatchdogMs));
        ASSERT_TRUE(held->locked());
        // A window's read of the held plans under way at the close.
        run->wired->plans().vplan();
        ASSERT_TRUE(run->wired->plans().reminderRead().isReading());
    }
    CloseOutcome out;
    qint64 goneMs = -1;
    {
        test::Watchdog watchdog(testCapMs(kWatchdogMs), [pids] { test::signalAll(pids, SIGCONT); });
        ServerEndWatch watch(dataDir());
        out = closeAndTearDown(run);
        goneMs = watch.goneMs();
    }
    std::printf("server gone %lld ms after the request\n", static_cast<long long>(goneMs));
    EXPECT_EQ(out.ended, 1);
    EXPECT_LT(out.endedMs, testCapMs(kAllowedMs)) << "the close waited for the server";
    EXPECT_TRUE(out.log.contains(QStringLiteral("При закрытии программы не сохранено"))) << out.log.toStdString();
    EXPECT_TRUE(out.log.contains(QStringLiteral("настройки: "))) << out.log.toStdString();
    // The objects' table is not held: their states land on an answering server.
    EXPECT_EQ(out.log.contains(QStringLiteral("состояние объектов")), hung) << out.log.toStdString();
    ASSERT_GE(goneMs, 0) << "the server was left running";
    EXPECT_GE(goneMs, Shutdown::kSavesBoundMs) << "the server went before the saves' bound";
    // The server's own bound, scaled like every cap on a busy machine: the
    // private server's own test holds the stop of a hung server to its
    // grace without a clock this close to the bound.
    EXPECT_LT(goneMs, testCapMs(Shutdown::kServerBoundMs))
        << "the server's stop waited for its own bound after the saves'";
    EXPECT_EQ(out.log.contains(QStringLiteral("завершён принудительно")), hung) << out.log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(HungOrHeld, CloseOwnServerStop,
                         ::testing::Values(OwnServerAtClose::Hung, OwnServerAtClose::TablesHeld),
                         [](const ::testing::TestParamInfo<OwnServerAtClose>& info) {
                             return std::string(info.param == OwnServerAtClose::Hung ? "Hung" : "TablesHeld");
                         });

// A networked server shared by several workstations.
class CloseNetworkedHungServer : public test::NetworkedProgramSuite {
protected:
    CloseNetworkedHungServer() : NetworkedProgramSuite("hangclose") {}
};

TEST_F(CloseNetworkedHungServer, TheCloseEndsInTimeAndSaysWhatWasNotSaved)
{
    auto run = std::make_unique<test::WiredRun>(nullptr);
    ASSERT_TRUE(run->started());
    addObject(*run);

    ASSERT_TRUE(server->freeze());
    CloseOutcome out;
    {
        test::Watchdog watchdog(testCapMs(kWatchdogMs), [] { server->thaw(); });
        out = closeAndTearDown(run);
    }
    expectEndedInTime(out);
    ASSERT_TRUE(server->thaw());
}

}  // namespace
}  // namespace corvane
