// The tracker server under junk and failures: rejected connections and
// refused stores are told once and then counted per period, and ten
// thousand junk connections beside a live device leave the session table
// small and send the grid only what changed.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "tests/support/test_caps.h"
#include "tracker_server_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;
using test::waitUntil;

QByteArray devicePacket(quint16 device, quint16 no, qint32 group = 1)
{
    TrackerPacketFields fields;
    fields.device = device;
    fields.packetNo = no;
    fields.groupId = group;
    return build_tracker_packet(fields, {position_record(Now() - 0.5 - no / 86400.0, no)});
}

// A connection of another group: refused at once.
void junkConnection(quint16 port, quint16 no)
{
    TrackerPeer peer;
    if (peer.connectTo(port))
        peer.send(devicePacket(9, no, 2));
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) / 1024 : -1;
}

class TrackerRepeats : public test::TrackerServerTest {
protected:
    // The counts of the lines that begin with `text` and a number, added up.
    int countedIn(const QString& text) const
    {
        int sum = 0;
        for (const QString& l : log) {
            const qsizetype at = l.indexOf(text);
            if (at >= 0)
                sum += l.mid(at + text.size()).section(QLatin1Char(' '), 0, 0).toInt();
        }
        return sum;
    }

    int linesWith(const QString& text) const
    {
        return int(std::count_if(log.cbegin(), log.cend(), [&](const QString& l) { return l.contains(text); }));
    }
};

// A flood of rejected connections writes the first one in full and then
// one line per period with the count, not one line each.
TEST_F(TrackerRepeats, RejectedConnectionsAreToldOnceThenCountedInOneLinePerPeriod)
{
    config.repeatReportMs = 400;
    startServer();
    for (quint16 no = 1; no <= 30; ++no) {
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(server.port()));
        ASSERT_TRUE(peer.send(devicePacket(9, no, 2)));
        ASSERT_EQ(peer.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    }
    ASSERT_TRUE(waitUntil([&] { return countedIn(QStringLiteral("отклонено ещё соединений: ")) == 29; }))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linesWith(QStringLiteral("пакет отклонён")), 1);
    EXPECT_LE(log.size(), 4) << "one line per period";
    // Quiet periods write nothing; the spell ends, and the next rejection
    // is told in full again.
    const qsizetype told = log.size();
    QThread::msleep(2 * config.repeatReportMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.size(), told) << log.join(QLatin1Char('\n')).toStdString();
    TrackerPeer again;
    ASSERT_TRUE(again.connectTo(server.port()));
    ASSERT_TRUE(again.send(devicePacket(9, 99, 2)));
    ASSERT_EQ(again.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    EXPECT_TRUE(waitUntil([&] { return linesWith(QStringLiteral("пакет отклонён")) == 2; }));
}

// The database refuses the rows while the device keeps sending: the failure
// is reported once, its repeats are counted in one line per period, and
// the first stored packet afterwards says that storing works again.
// Devices keyed with another password get no answer and nothing of them is
// stored; the log names each such device and the reason, once per device
// per period however often it sends.
TEST_F(TrackerRepeats, ADeviceWithAnotherPasswordIsNamedInTheLogOncePerPeriod)
{
    startServer();
    auto wrongKey = [](quint16 device, quint16 no) {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        fields.password = 123456;
        return build_tracker_packet(fields, {position_record(Now() - 0.5 - no / 86400.0, no)});
    };
    const QString seven = QStringLiteral("прибор 7 (127.0.0.1) отклонён");
    const QString eight = QStringLiteral("прибор 8 (127.0.0.1) отклонён");
    auto dump = [&] { return log.join(QLatin1Char('\n')).toStdString(); };
    // Sent once: told when the device goes quiet, unanswered.
    TrackerPeer first;
    ASSERT_TRUE(first.connectTo(server.port()));
    ASSERT_TRUE(first.send(wrongKey(7, 1)));
    ASSERT_TRUE(waitUntil([&] { return linesWith(seven) == 1; })) << dump();
    EXPECT_TRUE(log.last().contains(QStringLiteral("пароль"))) << dump();
    // Sent again on it and on new connections: refused, not told again.
    ASSERT_TRUE(first.send(wrongKey(7, 1)));
    QByteArray unexpected;
    ASSERT_EQ(first.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
    EXPECT_TRUE(unexpected.isEmpty());
    for (quint16 no = 2; no <= 3; ++no) {
        TrackerPeer again;
        ASSERT_TRUE(again.connectTo(server.port()));
        ASSERT_TRUE(again.send(wrongKey(7, no) + wrongKey(7, no)));
        ASSERT_EQ(again.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
        EXPECT_TRUE(unexpected.isEmpty());
    }
    // Another device is told on its own; its line comes after whatever the
    // repeats of device 7 wrote.
    TrackerPeer other;
    ASSERT_TRUE(other.connectTo(server.port()));
    ASSERT_TRUE(other.send(wrongKey(8, 1) + wrongKey(8, 1)));
    ASSERT_TRUE(waitUntil([&] { return linesWith(eight) == 1; })) << dump();
    EXPECT_EQ(linesWith(seven), 1) << dump();
    EXPECT_EQ(server.storedRows(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 0);
}

// A peer that sends packets of made-up device numbers keyed otherwise names
// only so many devices a report period; the others are counted, not named,
// and not kept in the list of devices told.
TEST_F(TrackerRepeats, DevicesWithAnotherPasswordAreNamedOnlySoManyAPeriod)
{
    config.refusedDevicesToldPerReport = 3;
    startServer();
    const auto wrongKey = [](quint16 device) {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = 1;
        fields.password = 123456;
        return build_tracker_packet(fields, {position_record(Now() - 0.5, 1)});
    };
    auto dump = [&] { return log.join(QLatin1Char('\n')).toStdString(); };
    for (quint16 device = 100; device < 110; ++device) {
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(server.port()));
        ASSERT_TRUE(peer.send(wrongKey(device) + wrongKey(device)));
        QByteArray unexpected;
        ASSERT_EQ(peer.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
        EXPECT_TRUE(unexpected.isEmpty());
    }
    ASSERT_TRUE(waitUntil([&] { return linesWith(QStringLiteral("пакета не сходится с паролем")) >= 3; })) << dump();
    EXPECT_EQ(linesWith(QStringLiteral("пакета не сходится с паролем")), 3) << dump();
    EXPECT_EQ(server.storedRows(), 0);
}

TEST_F(TrackerRepeats, RefusedStoresAreReportedOnceCountedAndTheirEndSaid)
{
    config.repeatReportMs = 400;
    startServer();
    QStringList failures, recoveries;
    QObject::connect(&server, &TrackerServer::storeFailed, &receiver, [&](const QString& t) { failures << t; });
    QObject::connect(&server, &TrackerServer::storeRecovered, &receiver, [&](const QString& t) { recoveries << t; });
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords TO gps_coords_away")));
    const QByteArray p = devicePacket(12, 1);
    QByteArray reply;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(peer.send(p));  // the device sends again while unanswered
        EXPECT_EQ(peer.read(9, &reply, 150), TrackerPeer::ReadResult::Timeout);
    }
    // Counted, a line per period, whichever periods the resends fell in.
    ASSERT_TRUE(waitUntil([&] { return countedIn(QStringLiteral("не записано ещё пакетов: ")) == 5; }))
        << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("не записываются"))) << failures[0].toStdString();
    EXPECT_TRUE(recoveries.isEmpty());

    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords_away TO gps_coords")));
    ASSERT_TRUE(peer.send(p));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    EXPECT_EQ(reply, expected_tracker_reply(12, 1));
    ASSERT_TRUE(waitUntil([&] { return recoveries.size() == 1; }));
    EXPECT_TRUE(recoveries[0].contains(QStringLiteral("возобновлена"))) << recoveries[0].toStdString();
    EXPECT_EQ(failures.size(), 1);
    // A later failure is a new one: reported again.
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords TO gps_coords_away")));
    ASSERT_TRUE(peer.send(devicePacket(12, 2)));
    EXPECT_TRUE(waitUntil([&] { return failures.size() == 2; }));
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords_away TO gps_coords")));
}

// A packet the database refuses while it stores the others of the batch is
// that packet's fault, not a failure of storing: it is told in the status
// log, and neither the error panel nor the status bar hears of it.
TEST_F(TrackerRepeats, APacketRefusedBesideStoredOnesIsToldButIsNoFailureOfStoring)
{
    startServer();
    int failures = 0;
    QObject::connect(&server, &TrackerServer::storeFailed, &receiver, [&](const QString&) { ++failures; });
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER tracker_flood_trigger BEFORE INSERT ON gps_coords FOR EACH ROW "
                                      "BEGIN IF NEW.id_obj = 666 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                      "'poisoned'; END IF; END")));
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    // One write: one batch.
    ASSERT_TRUE(peer.send(devicePacket(600, 1) + devicePacket(666, 1) + devicePacket(601, 1)));
    QByteArray reply;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok) << i;
    EXPECT_TRUE(waitUntil([&] { return linesWith(QStringLiteral("прибор 666, пакет 1")) == 1; }))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(q.exec(QStringLiteral("DROP TRIGGER tracker_flood_trigger")));
}

class TrackerFlood : public test::TrackerServerTest {};

// Ten thousand junk connections come and go while one device stays
// connected: the session table stays within the live sessions and the
// limit of ended ones, the grid is sent changes rather than the table, and
// the ended sessions leave once their while is over.
TEST_F(TrackerFlood, TenThousandJunkConnectionsBesideALiveDeviceKeepTheSessionTableSmall)
{
    constexpr int kJunk = 10000;
    config.sessionTickMs = 100;
    config.endedKeptSeconds = 2;
    startServer();
    int largestReport = 0;
    int reports = 0;
    TrackerSessionRows grid;
    QObject::connect(&server, &TrackerServer::sessionsChanged, &receiver, [&](const TrackerSessionChanges& c) {
        largestReport = std::max(largestReport, int(c.size()));
        ++reports;
        apply_session_changes(grid, c);
    });
    TrackerPeer live;
    ASSERT_TRUE(live.connectTo(server.port()));
    quint16 no = 1;
    ASSERT_TRUE(live.send(devicePacket(500, no)));
    QByteArray reply;
    ASSERT_EQ(live.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    QCoreApplication::processEvents();
    const qint64 rssBefore = residentKb();

    std::atomic<int> done{0};
    const quint16 port = server.port();
    std::thread junk([&] {
        for (int i = 0; i < kJunk; ++i) {
            junkConnection(port, quint16(i));
            done.store(i + 1);
        }
    });
    int largestTable = 0;
    int mostEnded = 0;
    QElapsedTimer sinceLive;
    sinceLive.start();
    while (done.load() < kJunk) {
        largestTable = std::max(largestTable, server.sessionCount());
        mostEnded = std::max(mostEnded, server.endedSessionCount());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (sinceLive.elapsed() > 1000) {
            // The live device keeps talking.
            ASSERT_TRUE(live.send(devicePacket(500, ++no)));
            ASSERT_EQ(live.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
            sinceLive.restart();
        }
    }
    junk.join();
    // The counts are those of the last report: the table is judged by a
    // report made after the flood, not by one from before it.
    const int reportsBeforeEnd = reports;
    ASSERT_TRUE(waitUntil(
        [&] { return reports > reportsBeforeEnd && server.sessionCount() == 1 && grid.size() == 1; }))
        << server.sessionCount() << " sessions, " << grid.size() << " grid rows";
    const qint64 rssAfter = residentKb();
    std::printf("junk connections: %d; session table at most %d entries (%d ended); largest grid report %d "
                "changes; resident memory %lld kB before, %lld kB after\n",
                kJunk, largestTable, mostEnded, largestReport, static_cast<long long>(rssBefore),
                static_cast<long long>(rssAfter));
    // Besides the open connections (junk ones the server has not judged
    // yet), the table holds at most the limit of ended sessions; without it
    // every ended one stays while the live device is connected.
    EXPECT_GT(mostEnded, 0);
    EXPECT_LE(mostEnded, TrackerSessions::kMaxEndedKept);
    EXPECT_EQ(grid[0].object, QStringLiteral("500"));
    // Quiet now: a step changes the live session's row only. Connections
    // still waiting in the listen queue when the junk thread ended come and
    // go in the first steps on a loaded machine, so the steps are watched
    // until they settle.
    const bool settled = waitUntil(
        [&] {
            largestReport = 0;
            QThread::msleep(3 * config.sessionTickMs);
            QCoreApplication::processEvents();
            return largestReport <= 1;
        });
    EXPECT_TRUE(settled) << "largest report of a quiet step: " << largestReport;
    ASSERT_TRUE(live.send(devicePacket(500, ++no)));
    ASSERT_EQ(live.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
}

// The flood of the test below, in a process of its own (its sockets must
// not use up the server's open files): from 127.0.0.2, `rate` connections
// a second for `seconds`, each sending the first half of a packet and then
// nothing, all held open to the end.
TEST(TrackerFloodChild, Flood)
{
    const QStringList args = qEnvironmentVariable("CORVANE_TRACKER_FLOOD").split(QLatin1Char('|'));
    if (args.size() != 3)
        GTEST_SKIP() << "only run by TrackerFlood";
    const quint16 port = quint16(args[0].toUInt());
    const int seconds = args[1].toInt(), rate = args[2].toInt();
    rlimit rl{};
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
    const QByteArray half = devicePacket(9, 1).left(20);
    std::vector<std::unique_ptr<TrackerPeer>> held;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < seconds * rate && std::chrono::steady_clock::now() < end; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / rate));
        auto peer = std::make_unique<TrackerPeer>();
        peer->setSource("127.0.0.2");
        if (peer->connectTo(port, 200))
            peer->send(half);
        held.push_back(std::move(peer));
    }
}

// The open-files limit as it was, put back at the end of the test.
struct OpenFilesLimitGuard {
    OpenFilesLimitGuard() { getrlimit(RLIMIT_NOFILE, &saved); }
    ~OpenFilesLimitGuard() { setrlimit(RLIMIT_NOFILE, &saved); }
    rlimit saved{};
};

// About 330 connections a second from one address that never send a valid
// packet, for 10 s, while 20 devices on another address send packet after
// packet, each on a connection of its own: every device packet is answered
// (within the 5 s a device here waits to connect and for the answer). The
// open-files limit is lowered to 1024 here so that this short flood would
// use it up after 3 s if the server held every such connection for the
// idle time-out. CORVANE_FLOOD_SECONDS runs it longer by hand (60 s shows
// that memory and the log stay bounded over the whole idle time-out).
TEST_F(TrackerFlood, EveryDevicePacketIsAnsweredDuringAFloodFromAnotherAddress)
{
    const int kSeconds = std::max(10, qEnvironmentVariableIntValue("CORVANE_FLOOD_SECONDS"));
    constexpr int kRate = 330, kDevices = 20;
    const OpenFilesLimitGuard guard;
    rlimit low = guard.saved;
    low.rlim_cur = std::min<rlim_t>(guard.saved.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    startServer();
    const quint16 port = server.port();
    const qint64 rssBefore = residentKb();

    QProcess flood;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_TRACKER_FLOOD"), QStringLiteral("%1|%2|%3").arg(port).arg(kSeconds).arg(kRate));
    flood.setProcessEnvironment(env);
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    flood.setStandardOutputFile(QProcess::nullDevice());
    flood.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TrackerFloodChild.Flood")});
    ASSERT_TRUE(flood.waitForStarted(testCapMs(kHangCapMs)));

    // Every packet one record of its own moment.
    const double base = Now() - 0.5;
    auto packetOf = [&](quint16 device, quint16 no) {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        return build_tracker_packet(fields, {position_record(base - no / 86400.0, no)});
    };
    std::atomic<bool> flooding{true};
    std::vector<std::vector<double>> latencies(kDevices);
    std::vector<int> unanswered(kDevices, 0);
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d)
        devices.emplace_back([&, d] {
            const quint16 device = quint16(700 + d);
            for (quint16 no = 1; flooding.load() || no <= 3; ++no) {
                const auto t0 = std::chrono::steady_clock::now();
                TrackerPeer peer;
                peer.setSource("127.0.0.3");
                QByteArray reply;
                if (!peer.connectTo(port, testCapMs(5000)) || !peer.send(packetOf(device, no))
                    || peer.read(9, &reply, testCapMs(5000)) != TrackerPeer::ReadResult::Ok
                    || reply != expected_tracker_reply(device, no)) {
                    ++unanswered[d];
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                latencies[d].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                                           .count());
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    const bool ended = waitUntil([&] { return flood.state() == QProcess::NotRunning; }, (kSeconds + 30) * 1000);
    flooding.store(false);
    for (std::thread& t : devices)
        t.join();
    if (!ended) {
        flood.kill();
        flood.waitForFinished(5000);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(flood.exitCode(), 0);

    std::vector<double> all;
    int lost = 0;
    for (int d = 0; d < kDevices; ++d) {
        all.insert(all.end(), latencies[d].begin(), latencies[d].end());
        lost += unanswered[d];
    }
    std::sort(all.begin(), all.end());
    ASSERT_FALSE(all.empty());
    const double p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    const qint64 rssAfter = residentKb();
    std::printf("flood %d s at %d/s from 127.0.0.2; %zu device packets "
                "answered, %d not; p99 %.1f ms, max %.1f ms; "
                "resident memory %lld kB before, %lld kB after\n",
                kSeconds, kRate, all.size(), lost, p99, all.back(), static_cast<long long>(rssBefore),
                static_cast<long long>(rssAfter));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")), qint64(all.size()));
    // Held connections are dropped after their short while, so the memory
    // they took comes back; the refusals are told once and then counted, so
    // the log (and log.txt after it) grows by a few lines however long the
    // flood lasts.
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer keeps freed memory in its quarantine.)
    EXPECT_LT(rssAfter - rssBefore, 64 * 1024) << "kB";
#endif
    QCoreApplication::processEvents();
    EXPECT_LE(log.size(), 10) << log.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace corvane
