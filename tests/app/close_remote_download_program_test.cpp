// The close of the whole program while a download from a remote database
// (mode 0) waits for a page from a remote server that hangs (SIGSTOP), the
// program's own private server answering or hung as well. The close's step
// that lets the remote database go stops the download and cuts its remote
// link: the download's thread has ended before the private server's stop,
// not after it in the teardown, where its wait would come on top of the
// server's and of every other bound of the close.
//
// A close that waits for the hung remote would wait for ever: a watchdog
// lets the remote go on after a generous cap, so that such a close ends and
// the test fails instead of hanging.
#include "app/download_wiring.h"
#include "app/program.h"
#include "app/wired_program.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "intake/download_driver.h"
#include "intake/download_worker.h"
#include "platform/appdir.h"
#include "platform/private_db_server.h"
#include "shell/daycount.h"
#include "shell/session.h"
#include "shell/params_file.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "tests/app/wired_run.h"
#include "tests/support/dispatcher_job.h"
#include "tests/support/networked_server_suite.h"
#include "tests/support/remote_databases.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"
#include "tests/support/thread_waits.h"
#include "tests/support/tracker_peer.h"
#include "tests/support/watchdog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace corvane {
namespace CORVANE_TU {

// Packets in the remote message table: many pages of kServicePage.
constexpr int kPackets = 4096;
// When the watchdog lets a hung server go on: far past the close's bound.
constexpr int kWatchdogMs = 90000;
// What the test allows the close and the teardown (the bound on a busy
// machine).
constexpr int kAllowedMs = 20000;

// True while process `pid` runs (neither gone nor a zombie).
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close >= 0 && close + 2 < s.size() && s[close + 2] != 'Z' && s[close + 2] != 'X';
}

// When the download's threads and the private server are gone, watched on
// a thread of its own from the moment it is made (just before the close):
// which of the two went first.
class EndOrder {
public:
    explicit EndOrder(QList<qint64> serverPids)
        : thread_([this, pids = std::move(serverPids)] {
              QElapsedTimer clock;
              clock.start();
              while (!stop_ && (downloadGoneMs_ < 0 || serverGoneMs_ < 0)) {
                  if (downloadGoneMs_ < 0 && test::downloadThreads().isEmpty())
                      downloadGoneMs_ = clock.elapsed();
                  if (serverGoneMs_ < 0 && std::none_of(pids.begin(), pids.end(), processRuns))
                      serverGoneMs_ = clock.elapsed();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~EndOrder() { end(); }
    // Waits until both are gone (or the cap passed); -1: never seen gone.
    void waitBoth(int capMs)
    {
        QElapsedTimer t;
        t.start();
        while ((downloadGoneMs_ < 0 || serverGoneMs_ < 0) && t.elapsed() < capMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        end();
    }
    qint64 downloadGoneMs() const { return downloadGoneMs_; }
    qint64 serverGoneMs() const { return serverGoneMs_; }

private:
    void end()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::atomic_bool stop_{false};
    std::atomic<qint64> downloadGoneMs_{-1};
    std::atomic<qint64> serverGoneMs_{-1};
    std::thread thread_;
};

enum class OwnServer { Answering, Hung };

// The remote: the suite's networked server holding the remote service's
// database; the program's own private server under a fresh data root.
class CloseRemoteDownload : public test::NetworkedServerSuite, public ::testing::WithParamInterface<OwnServer> {
protected:
    void SetUp() override
    {
        NetworkedServerSuite::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), defaultConnectionValues(false)));
        remote = std::make_unique<test::ExtraDatabase>(QStringLiteral("cut"), server);
        ASSERT_TRUE(remote->ok()) << remote->error().toStdString();
        // Account 12 ("disp"/"secret"), its object 7 and kPackets packets.
        test::TrackerPacketFields f;
        f.device = 7;
        const QByteArray packet = test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1, 1)});
        ASSERT_TRUE(test::makeDispatcherServiceWithPackets(*remote, packet, kPackets)) << remote->error().toStdString();
    }
    void TearDown() override
    {
        if (server)
            server->thaw();
        remote.reset();
        // Whatever is left of the own server goes on and is stopped.
        PrivateDbServer own(home.path() + QStringLiteral("/mysql/data"));
        test::signalAll(own.serverPids(), SIGCONT);
        own.stop();
        setAppDir(before);
    }

    // Mode 0 as the program asks it, into the run's own database.
    DownloadJob job(test::WiredRun& run) const
    {
        Settings s;
        s.remoteDbHost = server->host();
        s.remoteDbPort = QString::number(server->port());
        s.remoteDbUser = server->user();
        s.remoteDbPassword = server->password();
        s.remoteDbName = remote->name();
        return test::dispatcherJob(DataSource::RemoteMySql, run.wired->program().data().localParams(),
                                   ConnectionParams::remote(s), kServicePage);
    }

    // Starts the download; the remote hangs as soon as a page has been
    // stored, and this returns once the download's thread waits for the
    // next one.
    void startAndFreeze(test::WiredRun& run, DownloadWorker& worker)
    {
        bool frozen = false;
        QObject guard;
        QObject::connect(&worker, &DownloadWorker::progress, &guard, [&frozen, this](int position, int) {
            if (position > 0 && !frozen)
                frozen = server->freeze();
        });
        ASSERT_TRUE(worker.start(job(run)));
        const auto waiting = [] {
            for (pid_t tid : test::downloadThreads())
                if (test::waitsForBytes(tid))
                    return true;
            return false;
        };
        ASSERT_TRUE(test::runEventsUntil([&] { return frozen && waiting(); }, testCapMs(60000)))
            << (frozen ? "the download does not wait for the next page" : "no page was stored");
    }

    QTemporaryDir home;
    QString before;
    std::unique_ptr<test::ExtraDatabase> remote;
};

TEST_P(CloseRemoteDownload, TheDownloadEndsAtTheRemoteStepBeforeThePrivateServerStops)
{
    auto run = std::make_unique<test::WiredRun>(nullptr);
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(run->wired->program().ownsPrivateServer());
    ASSERT_NE(run->wired->download(), nullptr);
    DownloadWorker& worker = run->wired->download()->driver().worker();

    ASSERT_NO_FATAL_FAILURE(startAndFreeze(*run, worker));
    const QList<qint64> ownPids = PrivateDbServer(home.path() + QStringLiteral("/mysql/data")).serverPids();
    ASSERT_FALSE(ownPids.isEmpty());
    if (GetParam() == OwnServer::Hung)
        test::signalAll(ownPids, SIGSTOP);

    bool runningAtEnd = true;
    int ended = 0;
    qint64 closedMs = -1;
    test::Watchdog remoteWatchdog(testCapMs(kWatchdogMs), [] { server->thaw(); });
    test::Watchdog ownWatchdog(testCapMs(kWatchdogMs), [ownPids] { test::signalAll(ownPids, SIGCONT); });
    EndOrder order(ownPids);
    QElapsedTimer clock;
    clock.start();
    // SIGTERM's way out; no event loop runs, so it runs at once.
    run->wired->program().shutdown().terminationRequested();
    closedMs = clock.elapsed();
    ended = run->process.ended;
    runningAtEnd = worker.isRunning();
    const QString log = run->logLines().join(QLatin1Char('\n'));
    run.reset();
    const qint64 tornDownMs = clock.elapsed();
    order.waitBoth(testCapMs(kWatchdogMs));
    std::printf("close: %lld ms, with the teardown %lld ms; download's thread gone at %lld ms, "
                "private server at %lld ms\n",
                static_cast<long long>(closedMs), static_cast<long long>(tornDownMs),
                static_cast<long long>(order.downloadGoneMs()), static_cast<long long>(order.serverGoneMs()));

    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(remoteWatchdog.fired()) << "the close waited until the remote server was let go";
    EXPECT_FALSE(runningAtEnd) << "the close ended with the download still running: it is stopped only when "
                                  "its owner goes, after the private server's stop\n"
                               << log.toStdString();
    ASSERT_GE(order.downloadGoneMs(), 0) << "the download's thread never ended";
    ASSERT_GE(order.serverGoneMs(), 0) << "the private server was left running";
    EXPECT_LT(order.downloadGoneMs(), order.serverGoneMs())
        << "the download's thread ended after the private server had gone";
    EXPECT_LT(tornDownMs, testCapMs(kAllowedMs));
}

// While the close stops the hung download (its thread given its second,
// then its remote link cut), the main thread goes on running its events: a
// timer on it keeps firing, and the window keeps drawing.
TEST_P(CloseRemoteDownload, TheMainThreadRunsItsEventsWhileTheHungDownloadIsStopped)
{
    if (GetParam() == OwnServer::Hung)
        GTEST_SKIP() << "the own server hung, the saves' bound cuts every link and the download ends before its stop";
    auto run = std::make_unique<test::WiredRun>(nullptr);
    ASSERT_TRUE(run->started());
    ASSERT_NE(run->wired->download(), nullptr);
    DownloadWorker& worker = run->wired->download()->driver().worker();
    ASSERT_NO_FATAL_FAILURE(startAndFreeze(*run, worker));
    const QList<qint64> ownPids = PrivateDbServer(home.path() + QStringLiteral("/mysql/data")).serverPids();
    ASSERT_FALSE(ownPids.isEmpty());
    if (GetParam() == OwnServer::Hung)
        test::signalAll(ownPids, SIGSTOP);
    test::Watchdog remoteWatchdog(testCapMs(kWatchdogMs), [] { server->thaw(); });
    test::Watchdog ownWatchdog(testCapMs(kWatchdogMs), [ownPids] { test::signalAll(ownPids, SIGCONT); });

    // The longest time between two ticks the first of which came while the
    // close had begun and the download was still running.
    const Session& session = run->app.session;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = -1;
    bool lastWhileStopping = false;
    qint64 longestGap = 0;
    int ticksWhileStopping = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastWhileStopping)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        lastWhileStopping = session.closing && worker.isRunning();
        ticksWhileStopping += lastWhileStopping ? 1 : 0;
    });
    tick.start();
    run->wired->program().shutdown().terminationRequested();
    tick.stop();
    const int ended = run->process.ended;
    run.reset();
    std::printf("%d ticks while the download was stopped, the longest gap %lld ms\n", ticksWhileStopping,
                static_cast<long long>(longestGap));

    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(remoteWatchdog.fired()) << "the close waited until the remote server was let go";
    EXPECT_GT(ticksWhileStopping, 0);
    EXPECT_LT(longestGap, DownloadWorker::kStopGraceMs)
        << "the main thread stood still while the download's thread was waited for";
}

INSTANTIATE_TEST_SUITE_P(OwnServerAnsweringOrHung, CloseRemoteDownload,
                         ::testing::Values(OwnServer::Answering, OwnServer::Hung),
                         [](const ::testing::TestParamInfo<OwnServer>& info) {
                             return std::string(info.param == OwnServer::Hung ? "OwnServerHung" : "OwnServerAnswering");
                         });

}  // namespace
}  // namespace corvane
