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
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "platform/appdir.h"
#include "platform/private_db_server.h"
#include "shell/params_file.h"
#include "shell/shutdown.h"
#include "tests/app/wired_run.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
// When the watchdog lets the hung server go on: far past the bound, so
// that a close that waited for the server is told apart.
constexpr int kWatchdogMs = 90000;
static_assert(kAllowedMs < kWatchdogMs);
static_assert(kCloseBoundMs < kAllowedMs);

// Runs `letGo` on a thread of its own after `ms`, unless it is gone first.
class Watchdog {
public:
    Watchdog(int ms, std::function<void()> letGo)
        : thread_([this, ms, letGo = std::move(letGo)] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; }))
                  letGo();
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

void signalAll(const QList<qint64>& pids, int sig)
{
    for (qint64 pid : pids)
        ::kill(pid_t(pid), sig);
}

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
        signalAll(server.serverPids(), SIGCONT);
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

    signalAll(pids, SIGSTOP);
    CloseOutcome out;
    {
        Watchdog watchdog(testCapMs(kWatchdogMs), [pids] { signalAll(pids, SIGCONT); });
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
        Watchdog watchdog(testCapMs(kWatchdogMs), [] { server->thaw(); });
        out = closeAndTearDown(run);
    }
    expectEndedInTime(out);
    ASSERT_TRUE(server->thaw());
}

}  // namespace
}  // namespace corvane
