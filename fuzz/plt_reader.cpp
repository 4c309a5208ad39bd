// The OziExplorer track file reader of the track import on any bytes: the
// header, the count and every point line until the reader ends. Half of the
// inputs get the real header first so the point lines are reached.
#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "monitor/plt_reader.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes;
    if (data[0] & 1)
        bytes = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                "0,3,8323298,Source,0,0,2,8421376\r\n";
    bytes.append(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    PltReader reader(file);
    if (reader.readHeader() != PltReader::Header::Ok)
        return 0;
    for (int guard = 0; guard < 1000000; ++guard) {
        PltPoint p;
        QString why;
        const PltReader::Line l = reader.next(p, &why);
        if (l == PltReader::Line::Point) {
            if (!std::isfinite(p.lat) || std::abs(p.lat) > 90 || std::abs(p.lon) > 180 || !(p.t > 0))
                std::abort();
        } else if (l != PltReader::Line::Skipped) {
            break;
        }
    }
    return 0;
}
