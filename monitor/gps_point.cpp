/*
 * Stores loaded messages compactly by replacing place names with numbers from a `PlacePool`, and
 * converts between these records and fixes. A place number has meaning only together with the pool
 * that issued it, so lists sharing a pool can copy records directly, while `append` must translate
 * the number when the pools differ. `contrText` turns a number back into text, or writes the
 * record's coordinates when it holds the special mark.
 */
#include "monitor/gps_point.h"

#include "shell/geo_math.h"

#include <cmath>

namespace corvane {

PlacePool::PlacePool()
{
    // Both containers get the empty text, so that index 0 is taken and the first real name
    // receives 1.
    names_.emplace_back();
    index_.insert(QString(), 0);
}

quint32 PlacePool::intern(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The cut comes before the lookup, so names that agree in their first 64 characters share one
    // index.
    const QString key = text.size() > kContrLength ? text.left(kContrLength) : text;
    const auto it = index_.constFind(key);
    if (it != index_.constEnd())
        return it.value();
    const auto n = quint32(names_.size());
    names_.push_back(key);
    index_.insert(key, n);
    return n;
}

TrackPoint trackPointOf(const PlacedFix& fix, qint32 idObj)
{
    TrackPoint p;
    p.id_obj = idObj;
    // Only the whole part of the date and the fraction of the time count: 45000 and 3.25 give
    // 45000.25.
    p.t = std::trunc(fix.date) + (fix.time - std::trunc(fix.time));
    p.lat = fix.lat;
    p.lon = fix.lon;
    p.lcontr = fix.lcontr;
    p.speed = fix.speed;
    p.height = qint32(fix.height);
    p.satellite = qint32(fix.satellite);
    p.angle = fix.angle;
    p.message = quint8(fix.message);
    p.named = fix.contrFlag ? 1 : 0;
    p.starter = quint8(fix.starter);
    p.online = quint8(fix.online);
    p.system = quint8(fix.system);
    p.sim = quint8(fix.sim);
    return p;
}

TrackPoints::TrackPoints() : pool_(std::make_shared<PlacePool>()) {}

PlacedFix TrackPoints::fixOf(const TrackPoint& p, int coordFormat) const
{
    PlacedFix f;
    f.date = p.date();
    f.time = p.time();
    f.lat = p.lat;
    f.lon = p.lon;
    f.height = p.height;
    f.speed = p.speed;
    f.satellite = p.satellite;
    f.message = p.message;
    f.starter = p.starter;
    f.online = p.online;
    f.system = p.system;
    f.angle = p.angle;
    f.sim = p.sim;
    f.contr = contrText(p, coordFormat);
    f.contrFlag = p.named != 0;
    f.lcontr = p.lcontr;
    return f;
}

// A null pool is replaced by a new one, because the other methods use `pool_` without checking it.
TrackPoints::TrackPoints(std::shared_ptr<PlacePool> pool)
    : pool_(pool ? std::move(pool) : std::make_shared<PlacePool>())
{
}

const QString& TrackPoints::placeText(quint32 place) const
{
    // A reference is returned, so the empty text has to outlive the call.
    static const QString empty;
    if (place == TrackPoint::kCoordinatesPlace || int(place) >= pool_->size())
        return empty;
    return pool_->text(place);
}

QString TrackPoints::contrText(const TrackPoint& p, int coordFormat) const
{
    if (p.place == TrackPoint::kCoordinatesPlace)
        return coordinatesText(p.lon, p.lat, coordFormat);
    return placeText(p);
}

void TrackPoints::append(const TrackPoints& from, const TrackPoint& p)
{
    points_.push_back(p);
    if (from.pool_ != pool_ && p.place != TrackPoint::kCoordinatesPlace)
        points_.back().place = pool_->intern(from.placeText(p));
}

void TrackPoints::appendAll(const TrackPoints& from)
{
    // On one pool the records go over as they are, in one copy.
    if (from.pool_ == pool_) {
        // `from` must be a different list, since a vector may not insert a range of itself.
        points_.insert(points_.end(), from.points_.begin(), from.points_.end());
        return;
    }
    points_.reserve(points_.size() + from.points_.size());
    for (const TrackPoint& p : from.points_)
        append(from, p);
}

QString coordinatesText(double lon, double lat, int coordFormat)
{
    const coordText c = CrdToStr(lon, lat, coordFormat);
    QString s = c.lat + QLatin1Char(' ') + c.lon;
    if (s.size() > kContrLength)
        s.truncate(kContrLength);
    return s;
}

}  // namespace corvane
