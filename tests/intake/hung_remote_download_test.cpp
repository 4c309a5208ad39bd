// A download whose remote server hangs (SIGSTOP) in the middle, as the
// program runs it: a DownloadWorker with the remote database's parameters
// as the settings give them, against a second MariaDB on loopback (the
// remote service's database, mode 0) and the test's own database (local).
// The worker's end returns while the remote still hangs (the cut of the
// remote connection ends the download's thread), and a page that
// does not come ends the download with "удалённый сервер не отвечает" once
// the read bound has passed. The same end for the remote service (mode 1)
// whose peer stops answering.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "data/connection.h"
#include "intake/download_driver.h"
#include "intake/download_worker.h"
#include "intake/source_modes.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "tests/support/dispatcher_job.h"
#include "tests/support/fake_service.h"
#include "tests/support/networked_server.h"
#include "tests/support/remote_databases.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"
#include "tests/support/thread_waits.h"
#include "tests/support/tracker_peer.h"
#include "tests/support/watchdog.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace corvane {
namespace CORVANE_TU {

using test::ExtraDatabase;
using test::NetworkedServer;
using test::downloadThreads;
using test::waitsForBytes;

// Packets in the remote message table: many pages of kServicePage.
constexpr int kPackets = 4096;

class HungRemoteDownload : public test::SchemaDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        startError.clear();
        remoteServer = new NetworkedServer;
        if (!remoteServer->start(&startError) && startError.isEmpty())
            startError = QStringLiteral("the remote server did not start");
    }
    static void TearDownTestSuite()
    {
        delete remoteServer;
        remoteServer = nullptr;
    }

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
        remote = std::make_unique<ExtraDatabase>(QStringLiteral("hung"), remoteServer);
        ASSERT_TRUE(remote->ok()) << remote->error().toStdString();
        // The service's database: account 12 ("disp"/"secret"), its object
        // 7 and kPackets position packets.
        test::TrackerPacketFields f;
        f.device = 7;
        const QByteArray packet = test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1, 1)});
        ASSERT_TRUE(test::makeDispatcherServiceWithPackets(*remote, packet, kPackets)) << remote->error().toStdString();
    }
    void TearDown() override
    {
        if (remoteServer)
            remoteServer->thaw();
        remote.reset();
        SchemaDatabaseTest::TearDown();
    }

    // Mode 0 as the program asks it: every new message, no synchronisation,
    // the remote database's parameters as the settings give them.
    DownloadJob job() const
    {
        Settings s;
        s.remoteDbHost = remoteServer->host();
        s.remoteDbPort = QString::number(remoteServer->port());
        s.remoteDbUser = remoteServer->user();
        s.remoteDbPassword = remoteServer->password();
        s.remoteDbName = remote->name();
        return test::dispatcherJob(DataSource::RemoteMySql, params(), ConnectionParams::remote(s), kServicePage);
    }

    // Starts `j` on `worker`; the remote server hangs as soon as the main
    // thread hears of a stored page (the download is then a few pages on,
    // far from its end), and this returns once the download's thread waits
    // for a page.
    void startAndHangMidDownload(DownloadWorker& worker, DownloadJob j)
    {
        bool frozen = false;
        QObject guard;
        QObject::connect(&worker, &DownloadWorker::progress, &guard, [&frozen](int position, int) {
            if (position > 0 && !frozen)
                frozen = remoteServer->freeze();
        });
        ASSERT_TRUE(worker.start(std::move(j)));
        auto waiting = [] {
            for (pid_t tid : downloadThreads())
                if (waitsForBytes(tid))
                    return true;
            return false;
        };
        ASSERT_TRUE(test::runEventsUntil([&] { return frozen && waiting(); }, testCapMs(60000)))
            << (frozen ? "the worker does not wait for the next page" : "no page was stored");
    }

    static inline NetworkedServer* remoteServer = nullptr;
    static inline QString startError;
    std::unique_ptr<ExtraDatabase> remote;
};

TEST_F(HungRemoteDownload, TheWorkersEndReturnsWhileTheRemoteServerHangs)
{
    auto worker = std::make_unique<DownloadWorker>();
    ASSERT_NO_FATAL_FAILURE(startAndHangMidDownload(*worker, job()));
    // The remote would hang for ever; it is let go after a cap far above
    // the worker's bound, so that a worker waiting for it fails the test.
    test::Watchdog letGo(testCapMs(120000), [] { remoteServer->thaw(); });
    QElapsedTimer took;
    took.start();
    // The cut of the remote connection ends the thread: it is not let go.
    const bool ended = worker->stop();
    worker.reset();
    const qint64 ms = took.elapsed();
    std::printf("the worker's end took %lld ms\n", static_cast<long long>(ms));
    EXPECT_FALSE(letGo.fired()) << "the worker's end waited until the remote server was let go (" << ms << " ms)";
    EXPECT_TRUE(ended) << "the download's thread did not end after its remote connection was cut";
    EXPECT_LT(ms, testCapMs(60000));
}

TEST_F(HungRemoteDownload, APageThatDoesNotComeEndsTheDownloadSayingTheRemoteDoesNotAnswer)
{
    DownloadJob j = job();
    // The program's bound (kRemoteReadSeconds) shortened for the test.
    j.remote.readTimeoutSeconds = 2;
    QStringList lines;
    QStringList failures;
    std::optional<DownloadOutcome> outcome;
    DownloadWorker worker;
    QObject::connect(&worker, &DownloadWorker::status, [&](const QString& line, bool) { lines << line; });
    QObject::connect(&worker, &DownloadWorker::failure, [&](const QString& text) { failures << text; });
    QObject::connect(&worker, &DownloadWorker::finished, [&](const DownloadOutcome& o) { outcome = o; });
    ASSERT_NO_FATAL_FAILURE(startAndHangMidDownload(worker, j));
    test::Watchdog letGo(testCapMs(120000), [] { remoteServer->thaw(); });
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(test::runEventsUntil([&] { return outcome.has_value(); }, testCapMs(180000)));
    std::printf("the download ended %lld ms after the remote server hung\n", static_cast<long long>(took.elapsed()));
    EXPECT_FALSE(letGo.fired()) << "the download waited until the remote server was let go";
    EXPECT_TRUE(outcome->linkLost);
    EXPECT_FALSE(outcome->reachedEnd);
    EXPECT_GT(outcome->rows, 0);
    EXPECT_LT(outcome->rows, kPackets);
    const QString silent = QStringLiteral("удалённый сервер не отвечает");
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(silent)) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.join(QLatin1Char('\n')).contains(silent)) << failures.join(QLatin1Char('\n')).toStdString();
}

// A download of many pages while the main thread is busy (here: waiting
// for the download's thread): what the download hands over does not pile
// up one queued call per page; the main thread takes it in a few calls,
// with the last counter, progress and status line, and every row stored.
TEST_F(HungRemoteDownload, ManyPagesReachTheBusyMainThreadInAFewCallsWithTheFinalCounter)
{
    qint64 lastId = 0;
    {
        QSqlQuery q(remote->db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT max(id) FROM user12")) && q.next());
        lastId = q.value(0).toLongLong();
    }
    DownloadWorker worker;
    int counters = 0, progresses = 0, replaced = 0;
    qint64 counter = -1;
    QStringList appended;
    std::optional<DownloadOutcome> outcome;
    QObject::connect(&worker, &DownloadWorker::counter, [&](qint64 id) {
        ++counters;
        counter = id;
    });
    QObject::connect(&worker, &DownloadWorker::progress, [&](int, int) { ++progresses; });
    QObject::connect(&worker, &DownloadWorker::status, [&](const QString& line, bool append) {
        if (append)
            appended << line;
        else
            ++replaced;
    });
    QObject::connect(&worker, &DownloadWorker::finished, [&](const DownloadOutcome& o) { outcome = o; });
    ASSERT_TRUE(worker.start(job()));
    worker.wait();
    ASSERT_TRUE(test::runEventsUntil([&] { return outcome.has_value(); }, testCapMs(60000)));
    ASSERT_TRUE(outcome->reachedEnd) << appended.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome->rows, kPackets);
    EXPECT_EQ(counter, lastId);
    std::printf("%d pages: %d counter, %d progress, %d replaced-line calls\n", kPackets / kServicePage + 1,
                counters, progresses, replaced);
    EXPECT_LE(counters, 2);
    EXPECT_LE(progresses, 2);
    EXPECT_LE(replaced, 2);
    // The lines that are appended all come, in their order: the message
    // count before the end.
    ASSERT_GE(appended.size(), 2);
    EXPECT_TRUE(appended.first().startsWith(QStringLiteral("t867"))) << appended.join(QLatin1Char('\n')).toStdString();
}

// The program's side of a download, as far as the counter goes: the
// settings are saved each time it asks, with the counter they then hold.
class CounterHost : public DownloadHost {
public:
    CounterHost(Settings& settings, ConnectionParams local, ConnectionParams remote)
        : settings_(settings), local_(std::move(local)), remote_(std::move(remote))
    {
    }
    ConnectionParams localParams() override { return local_; }
    ConnectionParams remoteParams() override { return remote_; }
    QString userFilter() override { return {}; }
    Objects& objects() override { return objects_; }
    FuelCalc fuelCalc(int) override { return {}; }
    void clearStatusLog() override {}
    void progress(int, int) override {}
    void breakButton(bool) override {}
    void save_params() override
    {
        saved.append(settings_.lastMessageId);
        if (onSave)
            onSave(settings_.lastMessageId);
    }
    void errorLine(const QString& text) override { errors << text; }
    void addtotable(const mess_auto_array&) override {}
    void objectsSynced(const QVector<obj>&, const QVector<qint32>&) override {}
    void objectRenamed(qint32, qint32) override {}
    void refresh_control_points(bool) override {}
    void save_all_objects() override {}
    void refresh_all_gps() override {}
    void refresh_all() override {}
    void refresh_bads() override {}
    void processEvents() override {}
    bool connect_remote2() override { return false; }
    QVector<qint32> userObjects(bool* limited) override
    {
        *limited = false;
        return {};
    }

    QVector<qint64> saved;  // the counter at each save
    QStringList errors;
    std::function<void(qint64)> onSave;

private:
    Settings& settings_;
    ConnectionParams local_, remote_;
    Objects objects_;
};

class NoDialog : public DownloadDialog {
public:
    void disableExtras() override {}
    bool ask() override { return true; }
    DownloadChoice choice(int* objectPosition) const override
    {
        *objectPosition = -1;
        DownloadChoice c;
        c.sync = false;
        return c;
    }
    void syncDone() override {}
    void checkNewData() override {}
};

// A long download through the program's driver saves the settings about
// once a second, not once a page, and every save holds a counter over rows
// already stored; the last save holds the final counter.
TEST_F(HungRemoteDownload, TheDriverSavesTheCounterAboutOnceASecondNeverAheadOfTheStoredRows)
{
    // Four times the packets: a download long enough for several seconds
    // of saves.
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(remote->exec(QStringLiteral("INSERT INTO user12 (oid, time, data) SELECT oid, time, data "
                                                "FROM user12")))
            << remote->error().toStdString();
    qint64 lastId = 0, packets = 0;
    {
        QSqlQuery q(remote->db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT max(id), count(*) FROM user12")) && q.next());
        lastId = q.value(0).toLongLong();
        packets = q.value(1).toLongLong();
    }
    Settings settings;
    settings.remoteDbHost = remoteServer->host();
    settings.remoteDbPort = QString::number(remoteServer->port());
    settings.remoteDbUser = remoteServer->user();
    settings.remoteDbPassword = remoteServer->password();
    settings.remoteDbName = remote->name();
    settings.serviceLogin = QStringLiteral("disp");
    settings.servicePassword = QStringLiteral("secret");
    settings.dataSource = 0;  // the remote service's database
    ASSERT_EQ(settings.source(), DataSource::RemoteMySql);
    Session session;
    session.autoTracking = true;
    SourceState state;
    LinkState link;
    MessageBalloon balloon;
    CounterHost host(settings, params(), ConnectionParams::remote(settings));
    NoDialog dialog;
    // At each save: how many source packets up to the saved counter are
    // there, and how many rows are stored (one row a packet).
    QVector<QPair<qint64, qint64>> coverage;
    host.onSave = [&](qint64 counter) {
        QSqlQuery r(remote->db());
        const bool asked = r.exec(QStringLiteral("SELECT count(*) FROM user12 WHERE id<=%1").arg(counter)) && r.next();
        QSqlQuery l(db());
        const bool stored = l.exec(QStringLiteral("SELECT count(*) FROM gps_coords")) && l.next();
        coverage.append({asked ? r.value(0).toLongLong() : -1, stored ? l.value(0).toLongLong() : -1});
    };
    DownloadDriver driver(settings, session, state, link, balloon, host, dialog);
    QElapsedTimer took;
    took.start();
    const int rows = driver.load_from_server();
    const qint64 ms = took.elapsed();
    std::printf("%lld packets in %lld ms: %lld saves\n", static_cast<long long>(packets), static_cast<long long>(ms),
                static_cast<long long>(host.saved.size()));
    EXPECT_EQ(rows, packets) << host.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(host.saved.isEmpty());
    EXPECT_EQ(host.saved.last(), lastId);
    EXPECT_EQ(settings.lastMessageId, lastId);
    // One a second while it runs, one at its end (and one second's slack).
    EXPECT_LE(host.saved.size(), ms / 1000 + 3);
    for (const auto& [covered, stored] : coverage) {
        EXPECT_GE(covered, 0);
        EXPECT_LE(covered, stored) << "a saved counter covers packets whose rows are not stored";
    }
}

// The remote service (mode 1) whose host takes the connection and never
// completes it, or completes it and never answers: the worker's end does
// not wait for the connect attempts or the replies.
class HungServiceDownload : public test::SchemaDatabaseTest {};

TEST_F(HungServiceDownload, TheWorkersEndDoesNotWaitForAPeerThatStopsAnswering)
{
    test::BlackHoleListener hole;
    ASSERT_TRUE(hole.start());
    test::FakeService silent;
    ASSERT_TRUE(silent.start());
    test::FakeServiceFaults faults;
    faults.silent = true;
    silent.setFaults(faults);
    const struct {
        const char* peer;
        quint16 port;
    } cases[] = {{"connect never completes", hole.port()}, {"accepts, never answers", silent.port()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        DownloadJob j;
        j.mode = DataSource::Service;
        j.local = params();
        j.service.host = QStringLiteral("127.0.0.1");
        j.service.port = c.port;
        j.autoTracking = true;
        auto worker = std::make_unique<DownloadWorker>();
        QStringList lines;
        QObject::connect(worker.get(), &DownloadWorker::status, [&](const QString& line, bool) { lines << line; });
        ASSERT_TRUE(worker->start(std::move(j)));
        // The first connect attempt has begun.
        ASSERT_TRUE(test::runEventsUntil([&] { return !lines.isEmpty(); }, testCapMs(60000)));
        QElapsedTimer took;
        took.start();
        worker.reset();
        const qint64 ms = took.elapsed();
        std::printf("%s: the worker's end took %lld ms\n", c.peer, static_cast<long long>(ms));
        // Each connect attempt may wait up to its limit (10 s), each reply
        // its own; the program's whole end has 10 s (a connect under way is
        // let go after the worker's bound).
        EXPECT_LT(ms, testCapMs(10000)) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
}  // namespace corvane
