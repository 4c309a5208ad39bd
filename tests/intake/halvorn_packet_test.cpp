// The security-program link's packets: building, framing and reading.
#include <gtest/gtest.h>

#include "intake/halvorn_packet.h"
#include "shell/language.h"
#include "tests/support/fake_service.h"
#include "tests/support/halvorn_peer.h"

namespace corvane {
namespace CORVANE_TU {

QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

QByteArray withCrc(QByteArray b)
{
    const quint16 crc = test::peer_crc16(b);
    b[9] = char(crc & 0xFF);
    b[10] = char(crc >> 8);
    return b;
}

QList<HalvornEventName> names()
{
    return halvornEventNames([](int n) { return restr(n); });
}

TEST(HalvornPacket, SentPacketsAreByteExact)
{
    EXPECT_EQ(halvorn_ping(), withCrc(bytes({0x88, 0x75, 0x17, 0x0B, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(halvorn_format(), withCrc(bytes({0x88, 0x79, 0x17, 0x0C, 0, 0, 0, 0, 0, 0, 0, 2})));
    const QByteArray coords = halvorn_coords(55.75f, 37.62f, 12, 3);
    ASSERT_EQ(coords.size(), 22);
    EXPECT_EQ(coords, withCrc(bytes({0x88, 0x7C, 0x17, 0x16, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x5F, 0x42, 0xE1,
                                     0x7A, 0x16, 0x42, 0x0C, 0x00, 0x03})));
    EXPECT_EQ(halvorn_sent_text(6005), QStringLiteral("6005пинг"));
    EXPECT_EQ(halvorn_sent_text(6012), QStringLiteral("6012 установка координат"));
}

TEST(HalvornPacket, ReadsEventsRequestsAndAnswers)
{
    // The peer's texts are cp1251 on the wire.
    QByteArray cp = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, QByteArray("Sklad \"N\"\0x", 11),
                                             "Lenina 1");
    HalvornReceived r = decode_halvorn_packet(cp, names());
    ASSERT_EQ(r.kind, HalvornReceived::Kind::Event);
    EXPECT_EQ(r.event.code, 84);
    EXPECT_EQ(r.event.object, 7);
    EXPECT_EQ(r.event.partition, 1);
    EXPECT_FLOAT_EQ(r.event.lat, 55.75f);
    EXPECT_EQ(r.event.name, QStringLiteral("Sklad 'N'x"));  // zero skipped, quote made single
    EXPECT_EQ(r.event.address, QStringLiteral("Lenina 1"));
    EXPECT_EQ(r.logLine, QStringLiteral("1010объект:7/1  84  Скрытая тревога  55.75 37.5    Sklad 'N'x  Lenina 1"));

    // 0xFFFF is the acknowledgement 255; an unknown code has no text.
    r = decode_halvorn_packet(test::halvorn_peer_event(0xFFFF, 7, 1, 1, 2, "a", "b"), names());
    EXPECT_EQ(r.event.code, 255);
    EXPECT_TRUE(r.logLine.contains(QStringLiteral("  255  Квитирование")));
    r = decode_halvorn_packet(test::halvorn_peer_event(300, 7, 1, 1, 2, "a", "b"), names());
    EXPECT_EQ(r.logLine, QStringLiteral("1010объект:7/1  1 2    a  b"));

    r = decode_halvorn_packet(test::halvorn_peer_request(12, 3), names());
    ASSERT_EQ(r.kind, HalvornReceived::Kind::CoordRequest);
    EXPECT_EQ(r.request.object, 12);
    EXPECT_EQ(r.request.partition, 3);
    EXPECT_EQ(r.logLine, QStringLiteral("1011запрос координат; объект:12/3"));

    r = decode_halvorn_packet(test::halvorn_peer_packet(1006, {}), names());
    EXPECT_EQ(r.kind, HalvornReceived::Kind::PingAnswer);
    EXPECT_EQ(r.logLine, QStringLiteral("1006ответ на пинг"));
}

TEST(HalvornPacket, WrongCrcIsUsedAndUnknownOrShortPacketsAreOnlyLogged)
{
    QByteArray answer = test::halvorn_peer_packet(1006, {});
    answer[9] = char(answer[9] ^ 0x5A);
    EXPECT_EQ(decode_halvorn_packet(answer, names()).kind, HalvornReceived::Kind::PingAnswer);

    const QByteArray unknown = test::halvorn_peer_packet(0x1234, "\x01");
    HalvornReceived r = decode_halvorn_packet(unknown, names());
    EXPECT_EQ(r.kind, HalvornReceived::Kind::Other);
    EXPECT_TRUE(r.logLine.startsWith(QStringLiteral("88 34 12 0C 00 00 00 00 00 "))) << r.logLine.toStdString();

    // An event cut to its first 100 bytes (with a length field to match).
    QByteArray cut = test::halvorn_peer_event(84, 7, 1, 1, 2, "a", "b").left(100);
    cut[3] = 100;
    r = decode_halvorn_packet(cut, names());
    EXPECT_EQ(r.kind, HalvornReceived::Kind::Other);
    EXPECT_EQ(r.logLine, halvorn_hex(cut.left(kHalvornLogBytes)) + QStringLiteral("…(100 байт)"));
}

TEST(HalvornFraming, TakesApartJoinedPacketsAndWaitsForSplitOnes)
{
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 1, 2, "a", "b");
    const QByteArray b = test::halvorn_peer_request(3, 4);
    HalvornFramer f;
    QByteArray p;
    f.append(a + b + a.left(3));
    ASSERT_EQ(f.next(&p), HalvornFramer::Status::Packet);
    EXPECT_EQ(p, a);
    ASSERT_EQ(f.next(&p), HalvornFramer::Status::Packet);
    EXPECT_EQ(p, b);
    EXPECT_EQ(f.next(&p), HalvornFramer::Status::NeedMore);
    f.append(a.mid(3, 100));
    EXPECT_EQ(f.next(&p), HalvornFramer::Status::NeedMore);
    f.append(a.mid(103));
    ASSERT_EQ(f.next(&p), HalvornFramer::Status::Packet);
    EXPECT_EQ(p, a);
    EXPECT_EQ(f.pending(), 0);
}

TEST(HalvornFraming, LengthOutOfRangeEmptiesTheBuffer)
{
    for (int length : {0, 10, 4097, 0xFFFF}) {
        HalvornFramer f;
        QByteArray junk = bytes({0x88, 0xEE, 0x03, length & 0xFF, length >> 8, 1, 2, 3});
        f.append(junk);
        QByteArray p;
        EXPECT_EQ(f.next(&p), HalvornFramer::Status::Bad) << length;
        EXPECT_EQ(p, junk);
        EXPECT_EQ(f.pending(), 0);
        // The next packet reads again.
        f.append(test::halvorn_peer_packet(1006, {}));
        EXPECT_EQ(f.next(&p), HalvornFramer::Status::Packet);
    }
}

// A packet cut short (its length says 19, 13 bytes came), a few stray
// bytes, then two events: however the bytes arrive, both events come out
// whole and only the cut packet's and the stray bytes are dropped.
TEST(HalvornFraming, ACutPacketAndStrayBytesCostOnlyTheirOwnBytes)
{
    const QByteArray cut = test::halvorn_peer_packet(1011, QByteArray(8, 'x')).left(13);
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    const QList<QByteArray> strays = {
        {},
        bytes({1, 2, 3, 4}),                     // the cut length reaches into the first event
        bytes({1, 2, 3, 4, 5, 6, 7}),            // ... ends inside the stray bytes
        bytes({0x88, 0x00}),                     // a stray marker
        bytes({0x88, 0xF2, 0x03, 0xE2, 0x00, 9}),  // a stray event header without its body
    };
    for (const QByteArray& stray : strays) {
        const QByteArray all = cut + stray + a + b;
        // Cut into reads at the given places.
        auto run = [&](const QList<qsizetype>& cuts) {
            HalvornFramer f;
            QList<HalvornEvent> events;
            QByteArray seen;
            qsizetype from = 0;
            QList<qsizetype> ends = cuts;
            ends << all.size();
            for (qsizetype end : ends) {
                f.append(all.mid(from, end - from));
                from = end;
                QByteArray p;
                for (HalvornFramer::Status st; (st = f.next(&p)) != HalvornFramer::Status::NeedMore;) {
                    seen += p;
                    const HalvornReceived r = decode_halvorn_packet(p, names());
                    if (st == HalvornFramer::Status::Packet && r.kind == HalvornReceived::Kind::Event)
                        events << r.event;
                }
            }
            const QString where = QStringLiteral("stray %1, reads ending at %2")
                                      .arg(halvorn_hex(stray))
                                      .arg([&] {
                                          QStringList l;
                                          for (qsizetype e : ends)
                                              l << QString::number(e);
                                          return l.join(QLatin1Char(','));
                                      }());
            ASSERT_EQ(events.size(), 2) << where.toStdString();
            EXPECT_EQ(events[0].code, 84) << where.toStdString();
            EXPECT_EQ(events[1].object, 8) << where.toStdString();
            // Nothing is made up or kept back: every byte came out once.
            EXPECT_EQ(seen, all) << where.toStdString();
            EXPECT_EQ(f.pending(), 0) << where.toStdString();
        };
        run({});
        for (qsizetype at = 1; at < all.size(); ++at)
            run({at});
        QList<qsizetype> everyByte;
        for (qsizetype at = 1; at < all.size(); ++at)
            everyByte << at;
        run(everyByte);
    }
}

// Bytes that look like the start of a packet with a long declared length,
// then two events and no further bytes: the start is given up
// kHalvornGiveUpMs after it came, only its marker goes, and both events
// come out then.
TEST(HalvornFraming, AStartNotWholeInTimeLosesOnlyItsMarker)
{
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray b = test::halvorn_peer_event(19, 8, 2, 55.5f, 37.25f, "B", "b");
    QByteArray aNoCrc = a, bNoCrc = b;  // a sender that leaves the CRC 0
    aNoCrc[9] = aNoCrc[10] = bNoCrc[9] = bNoCrc[10] = 0;
    const struct Case {
        const char* name;
        QByteArray junk;
        QByteArray events;
    } cases[] = {
        {"an event header declaring 2048 bytes, events without CRC", bytes({0x88, 0xF2, 0x03, 0x00, 0x08}),
         aNoCrc + bNoCrc},
        {"an unknown command declaring 4096 bytes, events without CRC", bytes({0x88, 0x34, 0x12, 0x00, 0x10}),
         aNoCrc + bNoCrc},
        {"a cut 12-byte packet holding a start that declares 2048 bytes",
         bytes({0x88, 0xF2, 0x03, 0x0C, 0x00, 0x88, 0xF2, 0x03, 0x00, 0x08, 1, 2}), a + b},
        {"a lone marker before events without CRC", bytes({0x88}), aNoCrc + bNoCrc},
        {"an event header declaring 2048 bytes, events with CRC", bytes({0x88, 0xF2, 0x03, 0x00, 0x08}), a + b},
    };
    const qint64 t0 = 5000;
    for (const Case& c : cases) {
        HalvornFramer f;
        const QByteArray all = c.junk + c.events;
        f.append(all, t0);
        QList<HalvornEvent> events;
        QByteArray seen;
        int givenUp = 0;
        const auto drain = [&](qint64 now) {
            QByteArray p;
            for (HalvornFramer::Status st; (st = f.next(&p, now)) != HalvornFramer::Status::NeedMore;) {
                seen += p;
                givenUp += st == HalvornFramer::Status::GivenUp;
                const HalvornReceived r = decode_halvorn_packet(p, names());
                if (st == HalvornFramer::Status::Packet && r.kind == HalvornReceived::Kind::Event)
                    events << r.event;
            }
        };
        drain(t0);
        drain(t0 + kHalvornGiveUpMs - 1);
        if (events.size() < 2) {
            EXPECT_EQ(f.msUntilGiveUp(t0 + kHalvornGiveUpMs - 1), 1) << c.name;
        }
        drain(t0 + kHalvornGiveUpMs);
        ASSERT_EQ(events.size(), 2) << c.name;
        EXPECT_EQ(events[0].code, 84) << c.name;
        EXPECT_EQ(events[1].code, 19) << c.name;
        EXPECT_LE(givenUp, 2) << c.name;
        // Every byte came out once, nothing is left waiting.
        EXPECT_EQ(seen, all) << c.name;
        EXPECT_EQ(f.pending(), 0) << c.name;
        EXPECT_EQ(f.msUntilGiveUp(t0 + kHalvornGiveUpMs), -1) << c.name;
    }
}

// The time counts from a packet's first byte: a packet that arrives in
// pieces within the time is taken whole; one that trickles in past it is
// given up although bytes keep coming.
TEST(HalvornFraming, TheGiveUpTimeCountsFromThePacketsFirstByte)
{
    const QByteArray a = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    {
        HalvornFramer f;
        QByteArray p;
        f.append(a.left(3), 0);
        EXPECT_EQ(f.next(&p, 0), HalvornFramer::Status::NeedMore);
        f.append(a.mid(3, 100), 900);
        EXPECT_EQ(f.next(&p, 900), HalvornFramer::Status::NeedMore);
        EXPECT_EQ(f.msUntilGiveUp(900), kHalvornGiveUpMs - 900);
        f.append(a.mid(103), kHalvornGiveUpMs - 1);
        ASSERT_EQ(f.next(&p, kHalvornGiveUpMs - 1), HalvornFramer::Status::Packet);
        EXPECT_EQ(p, a);
    }
    {
        HalvornFramer f;
        QByteArray p;
        HalvornFramer::Status st = HalvornFramer::Status::NeedMore;
        qint64 t = 0;
        for (qsizetype i = 0; i < a.size() && st == HalvornFramer::Status::NeedMore; ++i, t += 100) {
            f.append(a.mid(i, 1), t);
            st = f.next(&p, t);
        }
        EXPECT_EQ(st, HalvornFramer::Status::GivenUp);
        EXPECT_EQ(t - 100, kHalvornGiveUpMs);
        EXPECT_EQ(p, a.left(1));
    }
}

TEST(HalvornFraming, AWholePacketWithAWrongCrcIsStillTaken)
{
    // Nothing of ours starts inside it, so it is used as it came.
    QByteArray answer = test::halvorn_peer_packet(1006, {});
    answer[10] = char(answer[10] ^ 0x11);
    QByteArray event = test::halvorn_peer_event(84, 7, 1, 1, 2, "\x88\xEE\x03", "a");
    event[9] = char(event[9] ^ 0x11);
    HalvornFramer f;
    QByteArray p;
    f.append(answer + event);
    ASSERT_EQ(f.next(&p), HalvornFramer::Status::Packet);
    EXPECT_EQ(p, answer);
    ASSERT_EQ(f.next(&p), HalvornFramer::Status::Packet);
    EXPECT_EQ(p, event);
    EXPECT_EQ(f.next(&p), HalvornFramer::Status::NeedMore);
}

// Junk with many markers whose length is out of range: one piece up to the
// next marker that can start a packet, not one piece per marker, and the
// packet after it is read.
TEST(HalvornFraming, ARunOfJunkIsOnePieceUpToTheNextPossibleStart)
{
    const QByteArray event = test::halvorn_peer_event(84, 7, 1, 55.75f, 37.5f, "A", "a");
    const QByteArray badMarkers = QByteArray::fromHex("88ffff").repeated(1000);
    // CRC wrong; its command keeps the length of the marker before it out of range.
    const QByteArray shortPacket = bytes({0x88, 0x20, 0x02, 11, 0, 0, 0, 0, 0, 0, 0});
    using S = HalvornFramer::Status;
    const struct Case {
        const char* what;
        QByteArray junk;
        QList<std::pair<S, qsizetype>> pieces;  // before the event
    } cases[] = {
        {"markers out of range", badMarkers, {{S::Bad, 3000}}},
        {"stray bytes, then such markers", bytes({1, 2, 3}) + badMarkers, {{S::Skipped, 3003}}},
        {"such markers, then a packet that frames", badMarkers + shortPacket, {{S::Bad, 3000}, {S::Packet, 11}}},
    };
    for (const Case& c : cases) {
        HalvornFramer f;
        f.append(c.junk + event);
        QList<std::pair<S, qsizetype>> pieces;
        QByteArray p;
        S st;
        while ((st = f.next(&p)) != S::NeedMore && p != event)
            pieces.append({st, p.size()});
        EXPECT_EQ(st, S::Packet) << c.what;
        EXPECT_EQ(p, event) << c.what;
        EXPECT_EQ(pieces, c.pieces) << c.what;
        EXPECT_EQ(f.pending(), 0) << c.what;
    }
}

TEST(HalvornPacket, TheLogLineOfLongBytesShowsTheirStartAndCount)
{
    const QByteArray packet = test::halvorn_peer_packet(0x1234, QByteArray(kHalvornLogBytes - 11, 'x'));
    ASSERT_EQ(packet.size(), kHalvornLogBytes);
    EXPECT_EQ(halvorn_hex_line(packet), halvorn_hex(packet));
    QByteArray junk(1 << 20, char(0xA5));
    junk[0] = char(0x88);
    const QString line = halvorn_hex_line(junk);
    EXPECT_EQ(line, halvorn_hex(junk.left(kHalvornLogBytes)) + QStringLiteral("…(1048576 байт)"));
    // A received packet of an unknown command is logged the same way.
    const QByteArray big = test::halvorn_peer_packet(0x1234, QByteArray(kHalvornMaxPacket - 11, 'x'));
    EXPECT_EQ(decode_halvorn_packet(big, names()).logLine,
              halvorn_hex(big.left(kHalvornLogBytes)) + QStringLiteral("…(4096 байт)"));
}

// The status log's account of dropped bytes: a few lines of their own in a
// window of time, then one line with the count of the rest when the window
// ends or the link closes; a flood that never stops costs one line a window.
TEST(HalvornJunkReport, PiecesPastTheWindowsLinesAreCountedAndToldOnce)
{
    using R = HalvornJunkReport;
    R r;
    EXPECT_TRUE(r.check(0).isEmpty());
    EXPECT_TRUE(r.end().isEmpty());
    EXPECT_EQ(r.dueMs(), -1);
    // A burst of 1000 pieces: the first ones told, the rest counted.
    int told = 0;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(r.check(100 + i).isEmpty());
        told += r.piece(10, 100 + i) ? 1 : 0;
    }
    EXPECT_EQ(told, R::kToldPerInterval);
    EXPECT_EQ(r.dueMs(), 100 + R::kIntervalMs);
    EXPECT_TRUE(r.check(99 + R::kIntervalMs).isEmpty());
    EXPECT_EQ(r.check(100 + R::kIntervalMs),
              QStringLiteral("Halvorn: отброшено ещё %1 байт (кусков: %2)")
                  .arg(10 * (1000 - R::kToldPerInterval))
                  .arg(1000 - R::kToldPerInterval));
    EXPECT_EQ(r.dueMs(), -1);
    // Right after a window with pieces counted, the next ones are counted
    // from the first; a window that counted nothing lets pieces be told.
    EXPECT_FALSE(r.piece(3, 200 + R::kIntervalMs));
    EXPECT_EQ(r.end(), QStringLiteral("Halvorn: отброшено ещё 3 байт (кусков: 1)"));
    EXPECT_TRUE(r.piece(3, 300 + R::kIntervalMs));
    EXPECT_TRUE(r.check(400 + 3 * R::kIntervalMs).isEmpty());
    EXPECT_TRUE(r.piece(3, 500 + 3 * R::kIntervalMs));

    // A peer that sends a piece every 10 ms for a minute: the lines are
    // the window's own ones and one a window after, and they say every piece.
    R flood;
    int lines = 0;
    qint64 counted = 0;
    int pieces = 0;
    const auto take = [&](const QString& line) {
        if (line.isEmpty())
            return;
        ++lines;
        const qsizetype at = line.indexOf(QStringLiteral("кусков: "));
        ASSERT_GE(at, 0) << line.toStdString();
        counted += line.mid(at + 8).chopped(1).toLongLong();
    };
    for (qint64 now = 0; now < 6 * R::kIntervalMs; now += 10) {
        take(flood.check(now));
        ++pieces;
        if (flood.piece(1, now)) {
            ++lines;
            ++counted;
        }
    }
    take(flood.end());
    EXPECT_EQ(counted, pieces);
    EXPECT_EQ(lines, R::kToldPerInterval + 6);
}

}  // namespace
}  // namespace corvane
