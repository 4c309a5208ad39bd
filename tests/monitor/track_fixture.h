/*
 * Turns short lists of PointSpec values into a TrackPoints container: makePoints walks the specs
 * in order, and makePoint fills one record, sets its contr text through the container and returns
 * the record for pushing into that same container.
 */
#pragma once
// Small builders of loaded records for the monitor tests.
#include "monitor/gps_point.h"
#include "shell/daycount.h"

#include <QString>

#include <vector>

namespace corvane::test {

// 5 March 2024 00:00 as a day count.
inline double baseDay()
{
    return EncodeDate(2024, 3, 5);
}

// A stored moment `seconds` after baseDay().
inline double at(qint64 seconds)
{
    // A day is 1.0, so at(3600) lies 1/24 after midnight.
    return baseDay() + double(seconds) / 86400.0;
}

struct PointSpec {
    qint64 sec = 0;
    double lat = 55.75;
    double lon = 37.62;
    qint64 speed = 0;
    int sats = 8;
    int starter = 0;
    int height = 100;
    int code = 255;
    QString contr = QStringLiteral("NOP");
    int online = 1;
};

inline TrackPoint makePoint(TrackPoints& into, const PointSpec& s)
{
    TrackPoint p;
    p.id_obj = 7;
    p.t = at(s.sec);
    p.lat = s.lat;
    p.lon = s.lon;
    p.speed = s.speed;
    p.satellite = s.sats;
    // Narrowed to a byte: a value outside 0 to 255 wraps.
    p.starter = quint8(s.starter);
    p.height = s.height;
    p.message = quint8(s.code);
    p.online = quint8(s.online);
    into.setContr(p, s.contr);
    return p;
}

inline TrackPoints makePoints(const std::vector<PointSpec>& specs)
{
    TrackPoints pts;
    for (const PointSpec& s : specs)
        pts.push_back(makePoint(pts, s));
    return pts;
}

}  // namespace corvane::test
