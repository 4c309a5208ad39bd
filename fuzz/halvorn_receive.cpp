// The security-program link's receive step without a socket: bytes arrive
// in chunks of any size, the framing buffer takes packets out by their
// length field (or empties itself on a length it cannot frame), and each
// packet is read into an event, a coordinate request or a log line.
//
// The first byte chooses whether the chunks are raw bytes (bit 0 clear) or
// payloads that get a valid header (bit 0 set, the command picked by the
// chunk's first byte), so that whole events and requests, split and joined
// every way, reach the reader often.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "intake/halvorn_packet.h"

using namespace corvane;

namespace {

void drain(HalvornFramer& framer, const QList<HalvornEventName>& names)
{
    for (;;) {
        QByteArray packet;
        const HalvornFramer::Status st = framer.next(&packet);
        if (st == HalvornFramer::Status::NeedMore)
            return;
        if (st == HalvornFramer::Status::Bad) {
            if (framer.pending() != 0 || packet.isEmpty())
                std::abort();  // a length it cannot frame empties the buffer
            (void)halvorn_hex(packet);
            return;
        }
        if (packet.size() < kHalvornHeader || packet.size() > kHalvornMaxPacket)
            std::abort();
        const HalvornReceived r = decode_halvorn_packet(packet, names);
        if (r.logLine.isEmpty())
            std::abort();  // every packet gets a log line
        if (r.kind == HalvornReceived::Kind::Event
            && (packet.size() < kHalvornEventLength || r.event.name.size() > kHalvornTextUsed
                || r.event.address.size() > kHalvornTextUsed || r.event.name.contains(QLatin1Char('"'))))
            std::abort();
        if (r.kind == HalvornReceived::Kind::CoordRequest && packet.size() < kHalvornRequestLength)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const QList<HalvornEventName> names = halvornEventNames([](int n) { return QString::number(n); });
    const bool framed = data[0] & 1;
    HalvornFramer framer;
    size_t at = 1;
    while (at < size) {
        // Each chunk: one length byte, then that many bytes.
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        QByteArray chunk(reinterpret_cast<const char*>(data + at + 1), qsizetype(n));
        at += 1 + n;
        if (framed && !chunk.isEmpty()) {
            static const quint16 commands[] = {1006, 1010, 1011, 0x1234};
            const quint16 cmd = commands[quint8(chunk[0]) & 3];
            QByteArray payload = chunk.mid(1);
            if (cmd == 1010)
                payload = payload.leftJustified(kHalvornEventLength - kHalvornHeader, '"');
            chunk = halvorn_packet(cmd, payload);
        }
        framer.append(chunk);
        drain(framer, names);
    }
    return 0;
}
