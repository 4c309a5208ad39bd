// The tracker server's receive path without sockets: bytes arrive in chunks
// of any size, the framing buffer takes packets out, each packet is checked
// and its records decoded and turned into the INSERT text.
//
// The first byte chooses the password (bit 0: the built-in one, else a
// small one) and whether the chunks are raw bytes (bit 1 clear) or packet
// bodies that get their correct CRC appended (bit 1 set), so that checked
// packets, split and coalesced every way, reach the decoder often.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "intake/row_statement.h"
#include "intake/tracker_framer.h"
#include "intake/tracker_packet.h"
#include "intake/tracker_records.h"

using namespace corvane;

namespace {

void drain(TrackerFramer& framer, quint32 password, bool settled)
{
    for (;;) {
        QByteArray packet;
        const TrackerFramer::Status st = framer.next(&packet, settled);
        if (st == TrackerFramer::Status::Packet || st == TrackerFramer::Status::Rest) {
            if (check_tracker_packet(packet, password, 1) != TrackerCheck::Ok)
                std::abort();  // the buffer hands out checked packets only
            // A rest: the records after its first part, taken before.
            const int before = st == TrackerFramer::Status::Rest
                ? tracker_header(packet.left(framer.takenBefore())).recordCount
                : 0;
            if (st == TrackerFramer::Status::Rest && framer.takenBefore() >= packet.size())
                std::abort();
            const PendingRows rows = decode_tcp_packet(packet, 45366.5, 0, before);
            if (rows.size() > tracker_header(packet).recordCount)
                std::abort();  // at most one row a record
            (void)insert_statement(rows, TableForm::Shared, 0, true);
            (void)tracker_reply(tracker_header(packet).device, tracker_header(packet).packetNo);
            continue;
        }
        if (st == TrackerFramer::Status::Bad)
            framer.clear();
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const quint32 password = data[0] & 1 ? default_device_password() : quint32(data[0]);
    const bool bodies = data[0] & 2;
    TrackerFramer framer(password, 1, 512);
    size_t at = 1;
    QByteArray pending;  // bodies mode: whole packets waiting to be cut
    while (at < size) {
        // Each chunk: one length byte, then that many bytes.
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        QByteArray chunk(reinterpret_cast<const char*>(data + at + 1), qsizetype(n));
        at += 1 + n;
        if (bodies) {
            // A body of at least 20 bytes: '$', group 1, then the fuzzer's
            // bytes; the CRC keyed by the password closes it.
            chunk = chunk.leftJustified(20, '\0');
            chunk[0] = '$';
            chunk[11] = 1;
            chunk[12] = chunk[13] = chunk[14] = 0;
            const quint16 crc = tracker_crc(chunk.constData(), chunk.size(), password);
            chunk.append(char(crc >> 8));
            chunk.append(char(crc));
            pending += chunk;
            // Cut the waiting bytes at a point the length byte chooses.
            const qsizetype cut = qsizetype(n) % (pending.size() + 1);
            framer.append(pending.left(cut));
            pending.remove(0, cut);
        } else {
            framer.append(chunk);
        }
        const bool settled = at >= size || (data[at - 1] & 3) == 0;
        drain(framer, password, settled);
    }
    if (!pending.isEmpty()) {
        framer.append(pending);
        drain(framer, password, true);
    }
    return 0;
}
