// The replies and requests of a download through the remote service, taken
// apart and built without a connection.
#include <gtest/gtest.h>

#include "intake/service_frames.h"
#include "intake/service_replies.h"
#include "intake/service_requests.h"
#include "shell/daycount.h"
#include "tests/support/fake_service.h"

namespace corvane {
namespace CORVANE_TU {

// Lays out four zero bytes, the id with its high byte first and the device's bytes, then frames
// them as a v1 GET. Id 5 becomes 00 00 00 05.
QByteArray getPacket(quint32 id, const QByteArray& device)
{
    QByteArray p(4, '\0');
    for (int shift = 24; shift >= 0; shift -= 8)
        p.append(char((id >> shift) & 0xFF));
    p.append(device);
    return test::peer_frame_v1("GET", p);
}

TEST(ServiceReplies, GetPacketsSplitOnlyWhereAFrameEnds)
{
    // Ten bytes of device data with "$GET" in the middle. The literal is split after \x02 because
    // the letters a and b would otherwise be read as further hex digits.
    const QByteArray inner = QByteArray("$\x02" "ab$GETcd", 10);
    // The last packet's data is nothing but the marker. Splitting wherever "$GET" occurs would
    // break the second and third packets, so the frame's end has to decide.
    const QByteArray page = getPacket(5, "plain") + getPacket(6, inner) + getPacket(7, "$GET");
    const QVector<QByteArray> packets = split_get_packets(page);
    ASSERT_EQ(packets.size(), 3);
    EXPECT_EQ(read_get_packet(packets[0]).id, 5u);
    EXPECT_EQ(read_get_packet(packets[1]).id, 6u);
    EXPECT_EQ(read_get_packet(packets[1]).device, inner);
    EXPECT_EQ(read_get_packet(packets[2]).device, QByteArray("$GET"));
    EXPECT_EQ(count_get_packets(page), 3);
    EXPECT_TRUE(split_get_packets(QByteArray("nothing here")).isEmpty());
}

TEST(ServiceReplies, V5RecordsOfSixteenBytesBecomeRecordPackets)
{
    // Twelve bytes stand ahead of the first record, and split_v5_reply has to step over them.
    QByteArray reply(12, '\0');
    // A record is a four-byte id, a two-byte length and the data, numbers with the high byte
    // first. Record 2 with its 17 bytes starts 00 00 00 02 00 11.
    auto record = [&reply](quint32 id, const QByteArray& data) {
        for (int shift = 24; shift >= 0; shift -= 8)
            reply.append(char((id >> shift) & 0xFF));
        reply.append(char(data.size() >> 8));
        reply.append(char(data.size() & 0xFF));
        reply.append(data);
    };
    record(1, QByteArray(16, 'r'));
    record(2, QByteArray(17, 's'));
    V5Records r = split_v5_reply(reply);
    ASSERT_EQ(r.records.size(), 2);
    EXPECT_FALSE(r.cut);
    // Sixteen bytes of data get "$" and 01 put in front, making a packet of 18 bytes that
    // valid_packet accepts. Data of another length, like the 17 bytes below, passes through
    // unchanged.
    EXPECT_EQ(r.records[0].packet, QByteArray("$\x01", 2) + QByteArray(16, 'r'));
    EXPECT_TRUE(valid_packet(r.records[0].packet, 1));
    EXPECT_EQ(r.records[1].id, 2u);
    EXPECT_EQ(r.records[1].packet, QByteArray(17, 's'));

    // A record that runs past the end is dropped with what follows.
    record(3, QByteArray(20, 't'));
    // Leaves 17 of the 20 bytes that the third record announces.
    reply.chop(3);
    r = split_v5_reply(reply);
    EXPECT_EQ(r.records.size(), 2);
    EXPECT_TRUE(r.cut);
}

TEST(ServiceReplies, ParametersWithoutTheirRestTakeTheDefaults)
{
    QByteArray p;
    // Each text is preceded by its length in one byte: 3 for "Car", 2 for "Cl", 1 for "D".
    p.append(char(3)).append("Car").append(char(2)).append("Cl").append(char(1)).append("D");
    p.append(char(0)).append(char(0));  // K = 0
    p.append(char(15)).append("123456789012345");
    const QByteArray reply = test::peer_frame_v5(33, p);
    ServiceParameters s;
    ASSERT_TRUE(parse_parameters(reply, &s));
    EXPECT_EQ(s.name, "Car");
    EXPECT_EQ(s.client, "Cl");
    EXPECT_EQ(s.description, "D");
    // With K at zero no further parameters follow, so full stays false and the limits below are
    // defaults. The text behind K must still be read as imeis.
    EXPECT_FALSE(s.full);
    EXPECT_EQ(s.maxfuel, 4096);
    EXPECT_EQ(s.maxspeed, 200);
    EXPECT_FLOAT_EQ(s.chargeFuel, 10.0f);
    EXPECT_EQ(s.imeis, "123456789012345");
    // Six bytes short, the reply must be refused. No result structure is passed, so only the
    // return value counts.
    EXPECT_FALSE(parse_parameters(reply.left(reply.size() - 6), nullptr));
}

TEST(ServiceReplies, MessageRequestsFollowTheChoice)
{
    DownloadJob j;
    j.localNow = EncodeDate(2026, 12, 13) + 0.5;
    j.pageSize = 200;
    struct Case {
        DownloadChoiceKind kind;
        // In v1, new data asks from the id after the last known one, 41 + 1 = 2a in hex, and
        // everything starts at 1. The request for one object has command 82 and puts the object's
        // id 7 in two bytes before the message id.
        const char* v1;
        // In v5 the page size of 200 (00c8) follows the command, everything starts at 0, and a
        // request for one object looks the same as one for new data.
        const char* v5;
    } cases[] = {
        {DownloadChoiceKind::NewData, "800000002a", "8200c80000002a"},
        {DownloadChoiceKind::All, "8000000001", "8200c800000000"},
        {DownloadChoiceKind::NewForObject, "820007" "0000002a", "8200c80000002a"},
    };
    j.choice.objectId = 7;
    for (const Case& c : cases) {
        j.choice.kind = c.kind;
        EXPECT_EQ(v1MessageRequest(j, 41).toHex(), QByteArray(c.v1));
        EXPECT_EQ(v5MessageRequest(j, 41, 200, true).toHex(), QByteArray(c.v5));
    }
    j.choice.kind = DownloadChoiceKind::NewData;
    // With the last argument false the command is 2 instead of 82 in hex, so that flag only sets
    // the top bit.
    EXPECT_EQ(quint8(v5MessageRequest(j, 41, 200, false).at(0)), 2);
    j.choice.kind = DownloadChoiceKind::Period;
    // The same day at both ends must mean that whole day, so the two times in the request lie 24 *
    // 3600 = 86400 seconds apart.
    j.choice.date1 = j.choice.date2 = EncodeDate(2026, 12, 1);
    const QByteArray p = v1MessageRequest(j, 0);
    ASSERT_EQ(p.size(), 9);
    EXPECT_EQ(quint8(p.at(0)), 0x83);
    EXPECT_EQ(be32_at(p, 5) - be32_at(p, 1), 86400u);
    EXPECT_EQ(quint8(v5MessageRequest(j, 0, 200, false).at(0)), 1);
    // Two bytes more than the nine of v1, which is the room the page size takes.
    EXPECT_EQ(v5MessageRequest(j, 0, 200, false).size(), 11);
}

}  // namespace
}  // namespace corvane
