// The security-program link against the fake security program on loopback,
// with the received events stored on the private server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <thread>

#include "intake/halvorn_events.h"
#include "intake/halvorn_link.h"
#include "platform/process_list.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "tests/support/halvorn_peer.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

namespace corvane {
namespace CORVANE_TU {

template <class Pred>
bool waitUntil(Pred pred, int timeoutMs = kHangCapMs)
{
    const int capMs = testCapMs(timeoutMs);
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > capMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// What the main window and the connect window would show, recorded; events
// go into s_halvorn when a database is given.
struct RecordingHost : HalvornLinkHost {
    QStringList log;
    QList<int> lamps;
    int released = 0;
    int confirmed = 0;
    int shown = 0;
    int closed = 0;
    QList<HalvornEvent> events;
    QList<HalvornRequest> requests;
    HalvornEvents* store = nullptr;
    int second = 0;

    void addLogLine(const QString& line) override { log << line; }
    void put_net(int image) override { lamps << image; }
    void releaseButton() override { ++released; }
    // The operator presses OK once the program has loaded.
    std::function<void()> onConfirm;
    void confirmStarted() override
    {
        ++confirmed;
        if (onConfirm)
            onConfirm();
    }
    void showConnecting() override { ++shown; }
    void closeConnecting() override { ++closed; }
    void halvornEvent(const HalvornEvent& e) override
    {
        events << e;
        if (store)
            store->store(e, EncodeDate(2026, 7, 1) + EncodeTime(10, 0, ++second, 0));
    }
    void coordRequest(const HalvornRequest& r) override { requests << r; }
    QStringList bad;
    void badPacket(const QString& line) override { bad << line; }
    bool logged(const QString& line) const { return log.contains(line); }
};

class HalvornLinkTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(peer.start());
        settings.halvornHost = QStringLiteral("127.0.0.1");
        settings.halvornPort = QString::number(peer.port());
        store = std::make_unique<HalvornEvents>(db());
        host.store = store.get();
        link = std::make_unique<HalvornLink>(settings, host);
        link->eventNames = halvornEventNames([](int n) { return restr(n); });
        link->processes = [] { return QStringList{QStringLiteral("init"), QStringLiteral("Halvorn.EXE")}; };
    }
    void TearDown() override
    {
        link.reset();
        host.store = nullptr;
        store.reset();
        peer.stop();
        SchemaDatabaseTest::TearDown();
    }

    void switchOn(bool ownPeer = true)
    {
        link->btHalvornClick(true);
        ASSERT_TRUE(waitUntil([&] { return link->step() == HalvornLink::Step::Done; }));
        ASSERT_TRUE(link->active());
        if (ownPeer)
            ASSERT_TRUE(peerSaw(QStringLiteral("6009 format 2")));
    }

    // Waits, with the event loop running, until the peer logged `line`.
    bool peerSaw(const QString& line) { return waitUntil([&] { return peer.log().contains(line); }); }

    int rowCount()
    {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM s_halvorn")) && q.next() ? q.value(0).toInt() : -1;
    }

    Settings settings;
    test::HalvornPeer peer;
    RecordingHost host;
    std::unique_ptr<HalvornEvents> store;
    std::unique_ptr<HalvornLink> link;
};

TEST_F(HalvornLinkTest, SwitchingOnPingsSetsTheFormatAndLightsTheLamp)
{
    bool ended = false, up = false;
    QObject::connect(link.get(), &HalvornLink::sequenceEnded, [&](bool connected) {
        ended = true;
        up = connected;
    });
    switchOn();
    EXPECT_EQ(peer.log(), QStringList({"connected", "6005", "6009 format 2"}));
    EXPECT_TRUE(ended && up);
    EXPECT_EQ(host.confirmed, 0);  // the program was running
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.released, 0);
    EXPECT_TRUE(host.lamps.contains(1));
    EXPECT_TRUE(link->lamp().connected);
    EXPECT_TRUE(host.logged(QStringLiteral("Подключение к Halvorn")));
    EXPECT_TRUE(host.logged(QStringLiteral("6005пинг")));
    EXPECT_TRUE(host.logged(QStringLiteral("1006ответ на пинг")));
    EXPECT_TRUE(host.logged(QStringLiteral("6009установка формата сообщений")));
}

TEST_F(HalvornLinkTest, NoAnswerThenCancelClosesTheLinkAndReleasesTheButton)
{
    peer.setAnswerPing(false);
    link->btHalvornClick(true);
    ASSERT_TRUE(peerSaw(QStringLiteral("6005")));
    ASSERT_TRUE(waitUntil([&] { return link->step() == HalvornLink::Step::Pinging; }));
    // Still waiting a while later.
    test::runEventsFor(300);
    EXPECT_TRUE(link->pingWaiting());
    EXPECT_EQ(host.closed, 0);
    link->cancel();
    EXPECT_TRUE(link->pingFailed());
    EXPECT_EQ(link->step(), HalvornLink::Step::Done);
    EXPECT_FALSE(link->active());
    EXPECT_GE(host.released, 1);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.lamps.last(), 0);
    EXPECT_TRUE(peerSaw(QStringLiteral("closed")));
    EXPECT_FALSE(peer.log().contains(QStringLiteral("6009 format 2")));
}

TEST_F(HalvornLinkTest, ThePeerClosingPutsTheLampOutAndReleasesTheButton)
{
    switchOn();
    host.log.clear();
    peer.closeConnection();
    ASSERT_TRUE(waitUntil([&] { return !link->lamp().connected; }));
    EXPECT_EQ(host.lamps.last(), 0);
    EXPECT_GE(host.released, 1);
    EXPECT_TRUE(host.logged(QStringLiteral("Отключение от Halvorn")));
}

TEST_F(HalvornLinkTest, ReleasingTheButtonClosesTheSocket)
{
    switchOn();
    link->btHalvornClick(false);
    EXPECT_FALSE(link->active());
    EXPECT_EQ(host.lamps.last(), 0);
    EXPECT_EQ(host.log.count(QStringLiteral("Отключение от Halvorn")), 1);
    EXPECT_TRUE(peerSaw(QStringLiteral("closed")));
}

TEST_F(HalvornLinkTest, NoServiceListeningLogsTheSocketErrorAndReleasesTheButton)
{
    peer.stop();
    link->btHalvornClick(true);
    ASSERT_TRUE(waitUntil([&] { return link->step() == HalvornLink::Step::Done; }));
    EXPECT_FALSE(link->active());
    EXPECT_TRUE(link->connectBreak());
    EXPECT_GE(host.released, 1);
    EXPECT_EQ(host.closed, 1);
    EXPECT_TRUE(host.logged(QStringLiteral("Подключение к Halvorn")));
    EXPECT_GE(host.log.size(), 3);  // the connect line, the error's text, the disconnect line
}

TEST_F(HalvornLinkTest, ACommandThatCannotStartIsLoggedAndTheSequenceGoesOn)
{
    link->processes = [] { return QStringList{QStringLiteral("bash")}; };
    settings.halvornCommand = QStringLiteral("/nonexistent/halvorn.exe /mapservice");
    switchOn();
    EXPECT_EQ(host.confirmed, 1);
    EXPECT_TRUE(host.logged(QStringLiteral("Не удалось запустить: /nonexistent/halvorn.exe /mapservice")));
}

TEST_F(HalvornLinkTest, TheProgramIsStartedWhenNotRunningAndServesTheLink)
{
    // The fake program, under its own name, on a port of its own.
    peer.stop();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("halvorn.exe"));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), exe));
    test::HalvornPeer probe;  // a free port for it
    ASSERT_TRUE(probe.start());
    const quint16 port = probe.port();
    probe.stop();
    settings.halvornPort = QString::number(port);
    const QString logPath = dir.filePath(QStringLiteral("peer.log"));
    settings.halvornCommand = exe + QStringLiteral(" --port ") + QString::number(port) + QStringLiteral(" --log ")
                              + logPath;
    // The real process list, narrowed to the program this test starts (its
    // log path is its own): other runs of the suite on the machine may
    // have a program of that name running meanwhile.
    const auto ours = [&] {
        QList<ProcessInfo> mine;
        for (const ProcessInfo& p : ProcessList().processes())
            if (p.arguments.contains(logPath))
                mine << p;
        return HalvornLink::processNames(mine);
    };
    link->processes = ours;
    QFile f(logPath);
    const auto logIs = [&](const QByteArray& expected) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const bool same = f.readAll() == expected;
        f.close();
        return same;
    };
    host.onConfirm = [&] { EXPECT_TRUE(waitUntil([&] { return logIs("listening\n"); })); };
    ASSERT_FALSE(HalvornLink::programRunning(ours()));
    switchOn(false);
    EXPECT_EQ(host.confirmed, 1);
    EXPECT_TRUE(HalvornLink::programRunning(ours()));
    EXPECT_TRUE(waitUntil([&] { return logIs("listening\nconnected\n6005\n6009 format 2\n"); }));
    for (const ProcessInfo& p : ProcessList().processes())
        if (p.arguments.contains(logPath))
            ::kill(pid_t(p.pid), SIGTERM);
}

TEST_F(HalvornLinkTest, TheLampShowsWritingAndReadingForTenTicks)
{
    switchOn();
    while (link->put_status_halvorn()) {
    }
    for (int i = 0; i < 12; ++i)
        link->put_status_halvorn();
    host.lamps.clear();
    ASSERT_TRUE(link->send_command(quint16(HalvornCommand::Ping)));
    ASSERT_TRUE(waitUntil([&] { return link->lamp().reading; }));
    // Both set: lamp 4 at the next tick, then after the countdowns lamp 1.
    int ticks = 0;
    EXPECT_TRUE(link->put_status_halvorn());
    EXPECT_EQ(host.lamps.last(), 4);
    while (host.lamps.last() != 1 && ticks < 30) {
        link->put_status_halvorn();
        ++ticks;
    }
    EXPECT_GE(ticks, 8);
    EXPECT_LE(ticks, 10);
    EXPECT_FALSE(link->lamp().writing);
    EXPECT_FALSE(link->lamp().reading);
    EXPECT_FALSE(link->put_status_halvorn());
}

TEST_F(HalvornLinkTest, EventsJoinedOrSplitAreEachStored)
{
    switchOn();
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    const QByteArray c = test::halvorn_peer_event(0xFFFF, 7, 1, 0, 0, "", "");
    ASSERT_TRUE(peer.send(a + b));
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(20, 9, 3, 1, 2, "C", "c"), 3, 30));
    ASSERT_TRUE(waitUntil([&] { return host.events.size() == 3; }));
    ASSERT_TRUE(peer.send(c));
    ASSERT_TRUE(waitUntil([&] { return host.events.size() == 4; }));
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(store->openCount(), 2);  // the acknowledgement took object 7/1
    EXPECT_TRUE(host.logged(QStringLiteral("1010объект:7/1  84  Скрытая тревога  55.75 37.5    A  a")));
}

TEST_F(HalvornLinkTest, MalformedPacketsAreLoggedInHexAndStoreNothing)
{
    switchOn();
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(84, 7, 1, 1, 2, "A", "a")));
    ASSERT_TRUE(waitUntil([&] { return rowCount() == 1; }));
    host.log.clear();
    const QByteArray unknown = test::halvorn_peer_packet(0x1234, "\x01\x02");
    const QByteArray junk = QByteArray::fromHex("88f2030500ffff");  // length 5
    ASSERT_TRUE(peer.send(unknown));
    ASSERT_TRUE(waitUntil([&] { return host.log.size() == 1; }));
    ASSERT_TRUE(peer.send(junk));
    ASSERT_TRUE(waitUntil([&] { return host.log.size() == 2; }));
    EXPECT_TRUE(host.log[0].startsWith(QStringLiteral("88 34 12 0D 00 "))) << host.log[0].toStdString();
    EXPECT_EQ(host.log[1], QStringLiteral("88 F2 03 05 00 FF FF "));
    EXPECT_EQ(host.bad, QStringList({"Halvorn: неверная длина пакета, 7 байт отброшено"}));
    // The link reads on after the bad bytes.
    ASSERT_TRUE(peer.send(test::halvorn_peer_request(12, 3)));
    ASSERT_TRUE(waitUntil([&] { return host.requests.size() == 1; }));
    // A packet cut by the close: its bytes in the log, nothing stored.
    ASSERT_TRUE(peer.send(test::halvorn_peer_event(84, 7, 1, 1, 2, "A", "a").left(40)));
    test::runEventsFor(200);
    peer.closeConnection();
    ASSERT_TRUE(waitUntil([&] { return !link->lamp().connected; }));
    bool cutLogged = false;
    for (const QString& l : host.log)
        cutLogged = cutLogged || l.startsWith(QStringLiteral("88 F2 03 E2 00 "));
    EXPECT_TRUE(cutLogged);
    EXPECT_EQ(host.bad.last(), QStringLiteral("Halvorn: пакет оборван при отключении (40 байт), не принят"));
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(HalvornLinkTest, EventsAfterACutPacketAndStrayBytesAreStored)
{
    switchOn();
    // A packet whose length says 19 but only 13 bytes came, four stray
    // bytes, then two events: in one write, then split over six writes.
    const QByteArray cut = test::halvorn_peer_packet(1011, QByteArray(8, 'x')).left(13);
    const QByteArray stray = QByteArray::fromHex("01020304");
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    ASSERT_TRUE(peer.send(cut + stray + a + b));
    EXPECT_TRUE(waitUntil([&] { return host.events.size() == 2; }));
    ASSERT_TRUE(peer.send(cut + stray + a + b, 6, 30));
    EXPECT_TRUE(waitUntil([&] { return host.events.size() == 4; }));
    EXPECT_EQ(rowCount(), 4);
    ASSERT_EQ(host.events.size(), 4);
    for (int i : {0, 2}) {
        EXPECT_EQ(host.events[i].code, 84);
        EXPECT_EQ(host.events[i + 1].code, 19);
    }
    // Only the cut packet and the stray bytes were dropped, each time.
    ASSERT_FALSE(host.bad.isEmpty());
    for (const QString& line : host.bad)
        EXPECT_TRUE(line.contains(QStringLiteral("17 байт"))) << line.toStdString();
}

// Junk that looks like the start of a long packet, then two events, and no
// further bytes: both events are stored once the junk's start has waited
// kHalvornGiveUpMs, and the status log says what became of the junk.
TEST_F(HalvornLinkTest, JunkBeforeEventsHoldsThemOnlyForTheGiveUpTime)
{
    switchOn();
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    QByteArray aNoCrc = a, bNoCrc = b;  // a sender that leaves the CRC 0
    aNoCrc[9] = aNoCrc[10] = bNoCrc[9] = bNoCrc[10] = 0;
    const struct Case {
        QByteArray junk;
        QByteArray events;
        QString bad;  // what the status log says of the junk
    } cases[] = {
        // A start that never completes: its marker given up.
        {QByteArray::fromHex("88f2030008"), aNoCrc + bNoCrc,
         QStringLiteral("Halvorn: пакет не пришел целиком за 1500 мс, его маркер отброшен")},
        // A whole 12-byte packet that waited for a start inside it: taken
        // as it came once that start is as old.
        {QByteArray::fromHex("88f2030c0088f20300080102"), a + b,
         QStringLiteral("Halvorn: пакет 1010 короче своей записи (12 байт), не принят")},
    };
    int stored = 0;
    for (const Case& c : cases) {
        host.bad.clear();
        QElapsedTimer sent;
        ASSERT_TRUE(peer.send(c.junk + c.events));
        sent.start();
        stored += 2;
        // The time itself plus room for a loaded machine's timers.
        EXPECT_TRUE(waitUntil([&] { return rowCount() == stored; }, kHalvornGiveUpMs + 3000))
            << c.junk.toHex().toStdString() << ": " << rowCount() << " rows after " << sent.elapsed() << " ms";
        EXPECT_GE(sent.elapsed(), kHalvornGiveUpMs - 100);
        EXPECT_TRUE(host.bad.contains(c.bad)) << host.bad.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(host.events.size(), 4);
    EXPECT_EQ(host.events[2].code, 84);
    EXPECT_EQ(host.events[3].code, 19);
}

// A mebibyte of random bytes, then two events, in pieces as a network
// brings them: both events are stored, and each line the junk costs in the
// link log is short (the first bytes of its piece and the piece's size),
// however long that piece was.
TEST_F(HalvornLinkTest, AMebibyteOfJunkCostsShortLogLinesAndTheEventsAfterItAreStored)
{
    switchOn();
    host.log.clear();
    const QByteArray junk = test::halvorn_peer_junk(1 << 20, 4115);
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    bool sent = false;
    QElapsedTimer sentFor;
    sentFor.start();
    std::thread sender([&] { sent = peer.send(junk + a + b, 64, 2); });
    const bool arrived = waitUntil([&] { return !host.events.isEmpty() && host.events.last().object == 8; },
                                   testCapMs(120000));
    if (!arrived)
        link->socket_disconnect();  // the peer's writes fail and its thread ends
    sender.join();
    ASSERT_TRUE(arrived) << host.events.size() << " events, " << host.log.size() << " log lines";
    EXPECT_TRUE(sent);
    ASSERT_EQ(host.events.size(), 2);
    EXPECT_EQ(host.events[0].code, 84);
    EXPECT_EQ(rowCount(), 2);
    const qsizetype longest = 3 * kHalvornLogBytes + QStringLiteral("…(1048576 байт)").size();
    for (const QString& line : host.log)
        ASSERT_LE(line.size(), longest) << line.left(200).toStdString();
    EXPECT_TRUE(host.logged(QStringLiteral("1010объект:7/1  84  Скрытая тревога  55.75 37.5    A  a")));
    // The status log: a few lines a window of time, not one a piece.
    const int windows = int(sentFor.elapsed() / HalvornJunkReport::kIntervalMs) + 1;
    EXPECT_LE(host.bad.size(), windows * (HalvornJunkReport::kToldPerInterval + 1))
        << host.bad.join(QLatin1Char('\n')).toStdString();
}

// A peer that sends 3000 bad packets in 300 writes: the status log gets
// the first few dropped pieces and then lines that count the rest, and
// once the link closes every piece and every byte is in what it says.
TEST_F(HalvornLinkTest, APeerSendingJunkWithoutEndCostsAFewStatusLinesThatCountEveryPiece)
{
    switchOn();
    host.bad.clear();
    host.log.clear();
    const QByteArray bad = QByteArray::fromHex("88f2030500ffff");  // length 5: all 7 bytes dropped
    constexpr int kPackets = 3000;
    QElapsedTimer sentFor;
    sentFor.start();
    bool sent = false;
    std::thread sender([&] {
        sent = peer.send(bad.repeated(kPackets), 300, 2) && peer.send(test::halvorn_peer_request(12, 3));
    });
    const bool answered = waitUntil([&] { return host.requests.size() == 1; }, testCapMs(60000));
    if (!answered)
        link->socket_disconnect();
    sender.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(sent);
    link->socket_disconnect();
    ASSERT_TRUE(waitUntil([&] { return !link->lamp().connected; }));
    // Each dropped piece is one hexadecimal line in the link log.
    const QRegularExpression hexLine(QStringLiteral("^[0-9A-F]{2} "));
    int pieces = 0;
    for (const QString& line : host.log)
        pieces += hexLine.match(line).hasMatch() ? 1 : 0;
    ASSERT_GT(pieces, 2 * HalvornJunkReport::kToldPerInterval);

    const QRegularExpression ownLine(QStringLiteral("^Halvorn: [^,]+, (\\d+) байт отброшено$"));
    const QRegularExpression countLine(QStringLiteral("^Halvorn: отброшено ещё (\\d+) байт \\(кусков: (\\d+)\\)$"));
    int told = 0;
    qint64 counted = 0;
    qint64 bytes = 0;
    for (const QString& line : host.bad) {
        if (const QRegularExpressionMatch m = ownLine.match(line); m.hasMatch()) {
            ++told;
            bytes += m.captured(1).toLongLong();
            continue;
        }
        const QRegularExpressionMatch m = countLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        bytes += m.captured(1).toLongLong();
        counted += m.captured(2).toLongLong();
    }
    EXPECT_EQ(told, HalvornJunkReport::kToldPerInterval);
    EXPECT_EQ(told + counted, pieces);
    EXPECT_EQ(bytes, bad.size() * kPackets);
    const int windows = int(sentFor.elapsed() / HalvornJunkReport::kIntervalMs) + 1;
    EXPECT_LE(host.bad.size(), told + windows) << host.bad.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HalvornLinkTest, ACoordinateRequestIsAnsweredWithTheTypedNumbers)
{
    switchOn();
    ASSERT_TRUE(peer.send(test::halvorn_peer_request(12, 3)));
    ASSERT_TRUE(waitUntil([&] { return host.requests.size() == 1; }));
    EXPECT_EQ(host.requests[0].object, 12);
    EXPECT_EQ(host.requests[0].partition, 3);
    EXPECT_TRUE(host.logged(QStringLiteral("1011запрос координат; объект:12/3")));
    ASSERT_TRUE(link->set_coords_halvorn(55.75, 37.62, 12, 3));
    EXPECT_TRUE(peerSaw(QStringLiteral("6012 lat 55.75 lon 37.62 object 12 partition 3")));
}

}  // namespace
}  // namespace corvane
