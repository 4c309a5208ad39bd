// The NMEA receiver's line cycle without a port: bytes arrive in chunks of
// any size, the line buffer takes lines out, ParseNMEA splits them and the
// receiver state decides what to store. Half of the inputs are built from
// sentence pieces so that RMC and GGA lines with plausible fields are common.
#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "intake/nmea.h"

using namespace corvane;

namespace {

const char* const kPieces[] = {
    "$GPGGA,", "$GNRMC,", "$GPRMC,", "$GLGGA,", "120000", "120001.00", "5530.0000", "03730.0000", ",N,",
    ",E,", ",S,", ",W,", ",A,", ",V,", ",07,", ",150.4,", ",10.0,", "121226", ",,", "*6A", "\r\n", "\n",
    "\r", ",", "$", "!", "*", "1", "-", ".",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray stream;
    if (data[0] & 1) {
        for (size_t i = 1; i < size; ++i)
            stream += kPieces[data[i] % (sizeof kPieces / sizeof *kPieces)];
    } else {
        stream = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }
    NmeaLineBuffer lines;
    NmeaReceiver receiver(1 + data[0] % 5);
    const qsizetype chunk = 1 + (data[0] >> 1) % 23;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        bool overflowed = false;
        for (const QString& line : lines.feed(stream.mid(at, chunk), &overflowed)) {
            if (line.size() > NmeaLineBuffer::kMaxLine || line.contains(QLatin1Char('\n')))
                std::abort();
            const NMEADataArray f = ParseNMEA(line);
            if (f.isEmpty())
                std::abort();  // at least one field
            const auto out = receiver.handleLine(line, 42, 46000.5);
            if (out.store) {
                if (out.store->code != 255 && out.store->code != 118)
                    std::abort();
                (void)nmea_window_entry(*out.store, 0.125);
                receiver.stored();
            }
        }
        if (lines.pending() > NmeaLineBuffer::kMaxLine)
            std::abort();
    }
    return 0;
}
