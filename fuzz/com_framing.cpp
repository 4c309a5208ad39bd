// The COM device's receive path without a port: bytes arrive in chunks of
// any size, the packet buffer takes 18-byte packets out, and each packet's
// record is decoded into a row, its live state and its window text.
//
// The first byte chooses whether the chunks are raw bytes (bit 0 clear) or
// records that get their correct CRC appended (bit 0 set), so that packets
// with a matching CRC reach the decoder often.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "intake/com_packet.h"
#include "intake/intake_objects.h"

using namespace corvane;

namespace {

class OneObject : public IntakeObjects {
public:
    int ind_from_id_obj(int idObj) const override { return idObj == 42 ? 0 : -1; }
    int ind_from_imei(const QString&) const override { return -1; }
    int idObjAt(int) const override { return 42; }
    int carPictureSet(int) const override { return 0; }
    double fuelCoefficient(int) const override { return 1.0; }
    LiveObjectState& live(int) override { return state; }
    int calc_fuel(qint64 raw, int) const override { return int(raw / 10); }
    int calc_fuel2(qint64 raw, int) const override { return int(raw / 20); }
    QString selInputName(int) const override { return QStringLiteral("вход"); }
    LiveObjectState state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool framed = data[0] & 1;
    ComPacketFramer framer;
    OneObject objects;
    size_t at = 1;
    while (at < size) {
        // A chunk: a length byte, then that many bytes (or the rest).
        const size_t want = data[at++] % 40;
        const size_t n = std::min(want, size - at);
        QByteArray chunk(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        if (framed && n >= 16) {
            ComRecord r{};
            std::copy(data + at - n, data + at - n + 16, r.begin());
            chunk = com_packet(r);
        }
        const ComPacketFramer::Result result = framer.feed(chunk);
        if (result != ComPacketFramer::Result::Partial && framer.buffered() != 0)
            std::abort();  // every outcome but a partial packet empties the buffer
        if (framer.buffered() >= kComPacketSize)
            std::abort();
        if (result != ComPacketFramer::Result::Packet)
            continue;
        const DecodedRecord d = decode_com_record(framer.record());
        if (d.online != 0 || d.sim != 0)
            std::abort();
        const auto row = com_row(d, 42, 46000.5, 0.125);
        if (!row)
            continue;
        com_live_state(objects, 0, d, 42);
        (void)com_window_entry(*row, 0.125, &objects);
    }
    return 0;
}
