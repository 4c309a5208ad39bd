// The security-program link's receive step without a socket: bytes arrive
// in chunks of any size at times of a made-up clock, the framing buffer
// takes packets out by their length field, and each packet is read into an
// event, a coordinate request or a log line.
//
// The framer's rule, checked here: every byte that comes in comes out once,
// in order, as part of a packet or of dropped bytes; bytes dropped as stray
// or for a length it cannot frame end where a marker (or the buffer's end)
// comes, and the latter hold no second marker; a packet given up
// loses only its marker, and only once it has waited kHalvornGiveUpMs from
// its first byte. And no bytes hold what follows back past that time: once
// kHalvornGiveUpMs have passed after the last chunk, nothing is left.
//
// Input: the first byte chooses whether the chunks are raw bytes (bit 0
// clear) or payloads that get a valid header (bit 0 set, the command
// picked by the chunk's first byte), so that whole events and requests,
// split and joined every way, reach the reader often. Then chunks: a
// length byte, a byte of time (tens of milliseconds since the chunk
// before), and that many bytes.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "intake/halvorn_packet.h"

using namespace corvane;

namespace {

struct Run {
    HalvornFramer framer;
    QByteArray in;            // every byte appended, in order
    QList<qint64> arrivals;   // the time each of them came
    qsizetype out = 0;        // how many have come out
    QList<HalvornEventName> names;

    void check(bool ok)
    {
        if (!ok)
            std::abort();
    }

    void drain(qint64 now)
    {
        for (;;) {
            QByteArray packet;
            const HalvornFramer::Status st = framer.next(&packet, now);
            if (st == HalvornFramer::Status::NeedMore) {
                // Something waits: its give-up is due within the time.
                const qint64 due = framer.msUntilGiveUp(now);
                check(framer.pending() == 0 ? due == -1 : due >= 0 && due <= kHalvornGiveUpMs);
                check(framer.pending() == 0 || quint8(in[out]) == kHalvornMarker);
                return;
            }
            // Out in order, each byte once.
            check(!packet.isEmpty() && in.mid(out, packet.size()) == packet);
            const qint64 firstArrival = arrivals[out];
            out += packet.size();
            check(framer.pending() == in.size() - out);
            // Bytes are dropped up to a marker, never past one that may start a packet.
            const bool atMarker = framer.pending() == 0 || quint8(in[out]) == kHalvornMarker;
            switch (st) {
            case HalvornFramer::Status::Bad:
                check(quint8(packet[0]) == kHalvornMarker && packet.indexOf(char(kHalvornMarker), 1) < 0);
                check(atMarker);
                (void)halvorn_hex(packet);
                break;
            case HalvornFramer::Status::GivenUp:
                check(packet.size() == 1 && quint8(packet[0]) == kHalvornMarker);
                check(now - firstArrival >= kHalvornGiveUpMs);
                break;
            case HalvornFramer::Status::Skipped:
                check(atMarker);
                break;
            case HalvornFramer::Status::Packet: {
                check(packet.size() >= kHalvornHeader && packet.size() <= kHalvornMaxPacket);
                check(quint8(packet[0]) == kHalvornMarker);
                const HalvornReceived r = decode_halvorn_packet(packet, names);
                check(!r.logLine.isEmpty());  // every packet gets a log line
                if (r.kind == HalvornReceived::Kind::Event)
                    check(packet.size() >= kHalvornEventLength && r.event.name.size() <= kHalvornTextUsed
                          && r.event.address.size() <= kHalvornTextUsed && !r.event.name.contains(QLatin1Char('"')));
                if (r.kind == HalvornReceived::Kind::CoordRequest)
                    check(packet.size() >= kHalvornRequestLength);
                break;
            }
            case HalvornFramer::Status::NeedMore:
                break;
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const QList<HalvornEventName> names = halvornEventNames([](int n) { return QString::number(n); });
    const bool framed = data[0] & 1;
    Run run;
    run.names = names;
    qint64 now = 0;
    size_t at = 1;
    while (at + 1 < size) {
        // Each chunk: one length byte, one byte of time, then that many bytes.
        const size_t n = std::min<size_t>(data[at], size - at - 2);
        now += qint64(data[at + 1]) * 10;
        QByteArray chunk(reinterpret_cast<const char*>(data + at + 2), qsizetype(n));
        at += 2 + n;
        if (framed && !chunk.isEmpty()) {
            static const quint16 commands[] = {1006, 1010, 1011, 0x1234};
            const quint16 cmd = commands[quint8(chunk[0]) & 3];
            QByteArray payload = chunk.mid(1);
            if (cmd == 1010)
                payload = payload.leftJustified(kHalvornEventLength - kHalvornHeader, '"');
            chunk = halvorn_packet(cmd, payload);
        }
        run.framer.append(chunk, now);
        run.in += chunk;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            run.arrivals.append(now);
        run.drain(now);
    }
    // Quiet for the give-up time: nothing is held back.
    run.drain(now + kHalvornGiveUpMs);
    run.check(run.framer.pending() == 0 && run.out == run.in.size());
    return 0;
}
