/*
 * Turns the byte stream of a track file into checked points, one line at a time. readHeader must
 * run first, since it moves past the six header lines and sets the count by which next tells a
 * complete file from a cut one. Both draw on readLine, which also keeps the line number.
 */
#include "monitor/plt_reader.h"

#include "intake/nmea.h"
#include "monitor/track_export.h"
#include "shell/cp1251.h"
#include "shell/numtext.h"

#include <cmath>

namespace corvane {
namespace {

// The longest line taken as a point line; a longer one is not a track file's.
constexpr qint64 kMaxLine = 4096;

}  // namespace

bool PltReader::readLine(QString& out)
{
    if (file_.atEnd())
        return false;
    QByteArray bytes = file_.readLine(kMaxLine);
    // A blank line still holds its line break here, so it is counted and returned as empty text.
    if (bytes.isEmpty() && file_.atEnd())
        return false;
    ++line_;
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    out = fromCp1251(bytes);
    return true;
}

PltReader::Header PltReader::readHeader()
{
    QString l1, l2, ignored, countLine;
    if (!readLine(l1) || !readLine(l2) || l1 != QLatin1String(kPltHeader1) || l2 != QLatin1String(kPltHeader2))
        return Header::Rejected;
    for (int i = 0; i < 3; ++i)
        if (!readLine(ignored))
            return Header::BadCount;
    if (!readLine(countLine))
        return Header::BadCount;
    bool ok = false;
    const qint64 c = parseInt(countLine, &ok);
    // Checked before the narrowing to int below.
    if (!ok || c < 0 || c > std::numeric_limits<int>::max())
        return Header::BadCount;
    count_ = int(c);
    return Header::Ok;
}

PltReader::Line PltReader::next(PltPoint& out, QString* why)
{
    if (count_ > 0 && read_ >= count_)
        return Line::End;
    QString line;
    if (!readLine(line))
        return count_ > 0 ? Line::Cut : Line::End;
    // Skipped and bad lines count too: with 3 announced and one skipped, End follows two points.
    ++read_;
    const QStringList f = ParseNMEA(line);
    if (f.size() < 5) {
        if (why)
            *why = QStringLiteral("меньше пяти полей");
        return Line::Bad;
    }
    const QString mark = f[2].trimmed();
    bool ok[4] = {};
    const double lat = parseDouble(f[0].trimmed(), &ok[0]);
    const double lon = parseDouble(f[1].trimmed(), &ok[1]);
    const double feet = parseDouble(f[3].trimmed(), &ok[2]);
    const double t = parseDouble(f[4].trimmed(), &ok[3]);
    // NaN fails these comparisons, and the limit on feet keeps the metres within qint32.
    const bool inRange = ok[0] && ok[1] && ok[2] && ok[3] && std::abs(lat) <= 90 && std::abs(lon) <= 180
        && std::abs(feet) < 1e9 && t > 0 && t < 2958466;  // up to the year 9999
    if (!inRange) {
        if (why)
            *why = QStringLiteral("поле не является числом в допустимых пределах");
        return Line::Bad;
    }
    // Tested after the numbers, so a malformed line is Bad whatever its mark.
    if (mark != QLatin1String("0") && mark != QLatin1String("1"))
        return Line::Skipped;
    out.lat = lat;
    out.lon = lon;
    // 1000 feet give 304.8, stored as 305.
    out.height = feet == kPltNoAltitude ? 0 : qint32(Round(feet * kFeet));
    out.t = t;
    return Line::Point;
}

}  // namespace corvane
