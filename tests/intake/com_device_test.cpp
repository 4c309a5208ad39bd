// The device on a COM port against a pseudo-terminal peer and the private
// server: polling, packet assembly, the acknowledgement after the stored
// row (also when the table is held for a while: no poll and no "Y" until
// the row is in), and the bad input that must neither store nor stop the
// polling.
#include "intake/com_packet.h"
#include "shell/language.h"
#include "tests/intake/com_port_fixture.h"
#include "tests/intake/record_builder.h"
#include "tests/support/table_lock.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::ComPeer;

ComRecord positionRecord(int minute)
{
    DeviceRecordBytes r = test::plain_record(1, 2026, 12, 12, 11, minute, 30);
    test::set_position(r, 55, 30, 0, false, 37, 30, 0, false, 12, 150, 5, false);
    return record_to16(r);
}

class ComDeviceTest : public test::ComPortTest {
protected:
    // Opens the port and polls every 200 ms where the period is not under test.
    void connectFast()
    {
        ASSERT_TRUE(port->connect_to_tarvisk());
        port->tmCom()->setInterval(200);
    }

    // The polls (0x19) received after byte index `from`.
    int pollsAfter(size_t from)
    {
        const auto all = peer.received();
        int n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].byte == kComPoll;
        return n;
    }
};

TEST_F(ComDeviceTest, APacketForTheSelectedObjectIsStoredOnceAndAcknowledgedAfterItsRow)
{
    // The peer counts the rows on its own connection when the "Y" arrives.
    std::atomic<int> rowsAtAck{-1};
    peer.onByte = [&](char b) {
        if (b != kComAck)
            return;
        {
            QSqlDatabase c = openConnection(QStringLiteral("peer"));
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords")) && q.next())
                rowsAtAck = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    };
    startPeer();
    peer.queue(com_packet(positionRecord(10)));
    ASSERT_NO_FATAL_FAILURE(connectFast());
    EXPECT_TRUE(lines.contains(restr(463)));
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    EXPECT_EQ(rowsAtAck.load(), 1);
    pump(600);  // more polls, no more packets
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(peer.count(kComAck), 1);
    EXPECT_GE(peer.count(kComPoll), 2);

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id_obj, date, time, lat, lon, height, speed, message, satellite, "
                                      "system, angle, online, sim FROM gps_coords")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("11:10:30"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 55.5);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 37.5);
    EXPECT_EQ(q.value(5).toInt(), 150);
    EXPECT_EQ(q.value(6).toInt(), 12);
    EXPECT_EQ(q.value(7).toInt(), 255);
    EXPECT_EQ(q.value(8).toInt(), 5);
    EXPECT_EQ(q.value(9).toInt(), 0);   // system
    EXPECT_EQ(q.value(10).toInt(), 0);  // angle
    EXPECT_EQ(q.value(11).toInt(), 0);  // online
    EXPECT_EQ(q.value(12).toInt(), 0);  // sim

    // The status lines, the live position and the window's line.
    EXPECT_TRUE(lines.contains(restr(835) + QStringLiteral("42")));
    EXPECT_DOUBLE_EQ(fake.list[0].live.pos.lat, 55.5);
    ASSERT_EQ(window.size(), 1);
    EXPECT_TRUE(window[0].text.startsWith(QStringLiteral(" N55.5 E37.5 alt=150 sp=12 sat=5 sys=0 ang=0 key=On")))
        << window[0].text.toStdString();
}

// Each case: what the peer answers to the first poll. Nothing is stored or
// acknowledged, and the polling goes on.
TEST_F(ComDeviceTest, BadAnswersStoreNothingAndPollingGoesOn)
{
    const QByteArray good = com_packet(positionRecord(11));
    QByteArray wrongCrc = good;
    wrongCrc[17] = char(wrongCrc[17] ^ 0x40);
    struct Case {
        const char* name;
        ComPeer::Answer answer;
        int selected;
    } cases[] = {
        {"no object selected", {{good}, 0}, -1},
        {"19 bytes", {{good + QByteArray(1, '\x00')}, 0}, 0},
        {"wrong CRC", {{wrongCrc}, 0}, 0},
        {"a partial packet, then silence", {{good.left(11)}, 0}, 0},
        {"junk", {{QByteArray("ATZ\r\n")}, 0}, 0},
    };
    startPeer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selected = c.selected;
        lines.clear();
        peer.queue(c.answer);
        const size_t before = peer.received().size();
        ASSERT_NO_FATAL_FAILURE(connectFast());
        // The answered poll, then another: polling resumed.
        ASSERT_TRUE(waitFor([&] { return pollsAfter(before) >= 2; }));
        EXPECT_EQ(peer.count(kComAck), 0);
        EXPECT_EQ(rows(), 0);
        // Bad input is said once; a packet without an object has its own line.
        EXPECT_EQ(lines.filter(QStringLiteral("COM-порт: ")).size(), c.selected < 0 ? 0 : 1)
            << lines.join(QLatin1Char('\n')).toStdString();
        if (c.selected < 0)
            EXPECT_TRUE(lines.contains(restr(834)));
        port->closeComPort();
    }
}

TEST_F(ComDeviceTest, APacketInTwoWritesIsOnePacketAndPollingWaitsForIt)
{
    const QByteArray p = com_packet(positionRecord(12));
    startPeer();
    // 17 bytes, then the last one 600 ms later, while the poll period is 1 s.
    peer.queue(ComPeer::Answer{{p.left(17), p.mid(17)}, 600});
    ASSERT_TRUE(port->connect_to_tarvisk());
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    EXPECT_EQ(rows(), 1);
    // No poll came between the poll that was answered and the "Y".
    const auto all = peer.received();
    int pollsBeforeAck = 0;
    for (const auto& r : all) {
        if (r.byte == kComAck)
            break;
        pollsBeforeAck += r.byte == kComPoll;
    }
    EXPECT_EQ(pollsBeforeAck, 1);
}

TEST_F(ComDeviceTest, ACutPacketIsGivenUpAfterASecondAndSaidOnce)
{
    const QByteArray p = com_packet(positionRecord(13));
    startPeer();
    peer.queue(ComPeer::Answer{{p.left(5)}, 0});
    peer.queue(ComPeer::Answer{{p.left(7)}, 0});
    peer.queue(p);
    ASSERT_TRUE(port->connect_to_tarvisk());
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("неполный пакет")).size(), 1) << lines.join('\n').toStdString();
    // Each cut packet held the polling for about a second.
    const auto all = peer.received();
    std::vector<ComPeer::Clock::time_point> polls;
    for (const auto& r : all)
        if (r.byte == kComPoll)
            polls.push_back(r.at);
    ASSERT_GE(polls.size(), 3u);
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(polls[1] - polls[0]).count();
    EXPECT_GE(gap, 1900);  // a second of waiting, then the poll period
}

TEST_F(ComDeviceTest, AFailedStoreSendsNoAcknowledgementAndTheRepeatIsStored)
{
    const QByteArray p = com_packet(positionRecord(14));
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("RENAME TABLE gps_coords TO gps_coords_away")));
    startPeer();
    peer.queue(p);
    peer.queue(p);  // the device sends it again
    ASSERT_NO_FATAL_FAILURE(connectFast());
    ASSERT_TRUE(waitFor([&] { return peer.count(kComPoll) >= 2; }));
    EXPECT_EQ(peer.count(kComAck), 0);
    EXPECT_EQ(lines.filter(QStringLiteral("не сохранено")).size(), 1);
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("RENAME TABLE gps_coords_away TO gps_coords")));
    peer.queue(p);
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    EXPECT_EQ(rows(), 1);
}

TEST_F(ComDeviceTest, WhileTheTableIsHeldTheDeviceIsNeitherAcknowledgedNorPolledAndThenItsRowLands)
{
    startPeer();
    peer.queue(com_packet(positionRecord(15)));
    {
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 20000);
        ASSERT_TRUE(lock.locked());
        ASSERT_NO_FATAL_FAILURE(connectFast());
        ASSERT_TRUE(waitFor([&] { return port->rowsWaiting() == 1; }));
        const int polls = peer.count(kComPoll);
        // The events run (the port's timers and this wait) while the row waits.
        pump(1000);
        EXPECT_EQ(peer.count(kComPoll), polls);
        EXPECT_EQ(peer.count(kComAck), 0);
        EXPECT_TRUE(window.isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window.size(), 1);
    EXPECT_GT(fake.list[0].live.pos.moment(), 0.0);
    // Polling goes on after the "Y".
    const int polls = peer.count(kComPoll);
    ASSERT_TRUE(waitFor([&] { return peer.count(kComPoll) > polls; }));
}

TEST_F(ComDeviceTest, ARecordTwoHoursAheadIsAcknowledgedButNotStored)
{
    DeviceRecordBytes r = test::plain_record(1, 2026, 12, 12, 14, 0, 0);  // now is 12:00
    test::set_position(r, 55, 30, 0, false, 37, 30, 0, false, 12, 150, 5, false);
    startPeer();
    peer.queue(com_packet(record_to16(r)));
    ASSERT_NO_FATAL_FAILURE(connectFast());
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(fake.list[0].live.pos.moment(), 0.0);
    EXPECT_TRUE(window.isEmpty());
}

TEST_F(ComDeviceTest, APortThatDoesNotOpenIsSaidAndNotPolled)
{
    qputenv("CORVANE_COM7", "/nonexistent/tty");
    port = std::make_unique<ComPort>(settings, session, *this);
    EXPECT_FALSE(port->connect_to_tarvisk());
    EXPECT_TRUE(lines.contains(restr(464)));
    EXPECT_FALSE(port->tmCom()->isActive());
}

}  // namespace
}  // namespace corvane
