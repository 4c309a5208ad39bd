// The tracker server's receive path without sockets: bytes arrive in chunks
// of any size, the framing buffer takes packets out, each packet is checked
// and its records decoded and turned into the INSERT text.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "intake/row_statement.h"
#include "intake/tracker_framer.h"
#include "intake/tracker_packet.h"
#include "intake/tracker_records.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the password: the built-in one or a small one,
    // so that a fuzzer can also find packets keyed by a password it knows.
    const quint32 password = data[0] & 1 ? default_device_password() : quint32(data[0]);
    TrackerFramer framer(password, 1, 512);
    size_t at = 1;
    while (at < size) {
        // Each chunk: one length byte, then that many bytes.
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        framer.append(reinterpret_cast<const char*>(data + at + 1), qsizetype(n));
        at += 1 + n;
        const bool settled = at >= size || (data[at - 1] & 3) == 0;
        for (;;) {
            QByteArray packet;
            const TrackerFramer::Status st = framer.next(&packet, settled);
            if (st == TrackerFramer::Status::Packet) {
                if (check_tracker_packet(packet, password, 1) != TrackerCheck::Ok)
                    std::abort();  // the buffer hands out checked packets only
                const PendingRows rows = decode_tcp_packet(packet, 45366.5, 0);
                (void)insert_statement(rows, TableForm::Shared, 0, true);
                (void)tracker_reply(tracker_header(packet).device, tracker_header(packet).packetNo);
                continue;
            }
            if (st == TrackerFramer::Status::Bad)
                framer.clear();
            break;
        }
    }
    return 0;
}
