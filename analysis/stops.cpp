/*
 * Finds the standstills in a track and draws their marks on the map. refresh_stops_and_parkings
 * walks the points, which must come newest first, makes a record for each standing point, files it
 * as parking or stop, merged through MergedStandstills if asked, and finally turns the records
 * into pseudo points. SelectionStops offers this behind the StopsDetection interface with a fixed
 * context. StopMarksLayer only paints the marks held by the selection and detects nothing itself.
 */
#include "analysis/stops.h"

#include "map/projection.h"
#include "map/map_pictures.h"
#include "monitor/track_drawing.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/local_time.h"
#include "shell/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// The slow-movement test divides by 0.0416 day (not 1/24) to get hours.
constexpr double kHourDivisor = 0.0416;

// Widens `r` to its union with [s, e] when the two overlap.
bool widen(crd_st& r, double s, double e)
{
    const double E = r.time_end;
    const double S = r.time_end - r.duration;
    // Spans that merely touch do not overlap: 10 to 11 and 11 to 12 stay apart. A record from 10.0
    // to 10.5 met by 10.4 to 10.8 ends at 10.8 with a duration of 0.8.
    if (!(S < e && s < E))
        return false;
    const double end = std::max(E, e);
    r.time_end = end;
    r.duration = end - std::min(S, s);
    return true;
}

TrackPoint pseudoPoint(const crd_st& r, quint8 code, qint32 idObj, const StopsContext& ctx, TrackPoints& into)
{
    TrackPoint p;
    p.id_obj = idObj;
    p.message = code;
    // The records hold local moments while points carry stored time, so the start is converted
    // back.
    p.t = localToStored(r.start(), ctx.tzOffset, ctx.seasonalTime, ctx.nowLocal);
    p.lat = r.lat;
    p.lon = r.lon;
    // For a pseudo point this field carries the length of the standstill in days.
    p.lcontr = r.duration;
    into.setContr(p, r.contr);
    p.named = r.flag;
    p.speed = 0;
    p.height = 0;
    p.online = 1;
    p.satellite = 0;
    p.angle = 0;
    p.starter = 0;
    p.system = 0;
    p.sim = 0;
    p.trackPointIndex = 0;
    return p;
}

}  // namespace

// The infinities form an empty span that overlaps nothing. Records already present are taken in
// except the last, which add compares on its own. The list is held by reference, and changing it
// elsewhere would make the span stale.
MergedStandstills::MergedStandstills(std::vector<crd_st>& records)
    : records_(records),
      olderStart_(std::numeric_limits<double>::infinity()),
      olderEnd_(-std::numeric_limits<double>::infinity())
{
    for (std::size_t k = 0; k + 1 < records_.size(); ++k)
        coverOlder(records_[k]);
}

void MergedStandstills::coverOlder(const crd_st& r)
{
    // The same sums the overlap test makes; a value that is not a number
    // overlaps nothing and widens nothing.
    const double S = r.time_end - r.duration;
    const double E = r.time_end;
    if (S < olderStart_)
        olderStart_ = S;
    if (E > olderEnd_)
        olderEnd_ = E;
}

// Merges the item into each record it overlaps, or appends it when there is none. The older
// records are visited only if the item reaches into their common span, so a track in time order
// mostly costs one comparison with the last record. An item bridging two records widens both
// without joining them: 1 to 2 and 4 to 5 met by 1.5 to 4.5 become 1 to 4.5 and 1.5 to 5.
void MergedStandstills::add(const crd_st& item)
{
    const double e = item.time_end;
    const double s = item.time_end - item.duration;
    const std::size_t n = records_.size();
    bool overlapped = false;
    if (n > 1 && olderStart_ < e && s < olderEnd_) {
        // It reaches into the older records' span: each of them is compared.
        olderStart_ = std::numeric_limits<double>::infinity();
        olderEnd_ = -std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k + 1 < n; ++k) {
            // widen stands first so that it runs even after an earlier overlap; the other way
            // round, || would skip it.
            overlapped = widen(records_[k], s, e) || overlapped;
            coverOlder(records_[k]);
        }
    }
    if (n > 0)
        overlapped = widen(records_[n - 1], s, e) || overlapped;
    if (overlapped)
        return;
    // The record that was last until now joins the older span, because the new item takes its
    // place.
    if (n > 0)
        coverOlder(records_[n - 1]);
    records_.push_back(item);
}

// Replaces result.points but appends to parkings and stops, so the caller passes them empty for a
// fresh detection. Without points it leaves result.points empty and returns.
void refresh_stops_and_parkings(const TrackPoints& points, arrayof_stops& result, double periodStart,
                                double periodEnd, const StopsContext& ctx)
{
    result.points = points.emptyLike();
    const auto& pts = points.records();
    const size_t n = pts.size();
    if (n == 0)
        return;
    const auto local = [&ctx](double stored) {
        return storedToLocal(stored, ctx.tzOffset, ctx.seasonalTime, ctx.nowLocal);
    };

    MergedStandstills mergedParkings(result.parkings);
    MergedStandstills mergedStops(result.stops);
    // A vehicle stands for many points at one place: the coordinates text
    // of a place is written once and shared by the points that follow at it.
    QString placeCoords;
    // NaN equals nothing, so the first coordinates place always gets its text written.
    double placeLon = std::numeric_limits<double>::quiet_NaN();
    double placeLat = placeLon;
    for (size_t i = 0; i < n; ++i) {
        const TrackPoint& p = pts[i];
        bool standing = false;
        // Slow movement counts as standing when the distance covered is less than half of what the
        // speed would give. At speed 10 over 0.1 hour 1 km is expected, so anything under 0.5 km
        // is standing. The newest point has no newer neighbour to measure against.
        if (i > 0 && p.speed > 0 && p.speed < 20) {
            const TrackPoint& newer = pts[i - 1];
            const double dh = (newer.t - p.t) / kHourDivisor;
            const double d = length_coords(newer.lon, newer.lat, p.lon, p.lat);
            standing = 2 * d < double(p.speed) * dh;
        }
        if (p.speed == 0 && p.isPosition())
            standing = true;
        if (!standing)
            continue;

        double end;
        // Nothing follows the newest point, so its standstill lasts until now, or until the
        // period's end if that is earlier and edge stops are cut.
        if (i == 0)
            end = ctx.cutEdgeStops ? std::min(periodEnd, ctx.nowLocal) : ctx.nowLocal;
        else
            end = local(pts[i - 1].t);
        // The span runs from the older neighbour to the newer one, so adjacent standing points
        // overlap and can be merged. With points at 10:00, 10:01, 10:02 and 10:03, the middle two
        // give 10:01 to 10:03 and 10:00 to 10:02, together 10:00 to 10:03.
        const double start = (i == n - 1) ? periodStart : local(pts[i + 1].t);
        const double duration = std::fabs(end - start);
        // The threshold is in seconds: whole seconds of the duration.
        const qint64 seconds = timetosec(duration);
        // With a minimum of 60, a standstill of 60 seconds is a stop and one of 61 a parking,
        // provided neither coordinate is zero. The oldest point, if it is a position, becomes a
        // parking whatever its length.
        const bool parking = (seconds > ctx.minStopSeconds && p.lon != 0 && p.lat != 0)
            || (i == n - 1 && p.isPosition());

        crd_st item;
        item.lon = p.lon;
        item.lat = p.lat;
        item.time_end = end;
        item.duration = duration;
        if (p.place == TrackPoint::kCoordinatesPlace) {
            if (!(p.lon == placeLon && p.lat == placeLat)) {
                placeCoords = coordinatesText(p.lon, p.lat, ctx.coordFormat);
                placeLon = p.lon;
                placeLat = p.lat;
            }
            item.contr = placeCoords;
        } else {
            item.contr = points.contrText(p, ctx.coordFormat);
        }
        item.flag = p.named;
        if (ctx.dupStops)
            (parking ? mergedParkings : mergedStops).add(item);
        else
            (parking ? result.parkings : result.stops).push_back(item);
    }

    // The object of the newest point is given to all pseudo points, so the track should belong to
    // one object. Parkings come first and stops after them, not in one common time order.
    const qint32 idObj = pts.front().id_obj;
    result.points.reserve(int(result.parkings.size() + result.stops.size()));
    for (const crd_st& r : result.parkings)
        result.points.push_back(pseudoPoint(r, kCodeParking, idObj, ctx, result.points));
    for (const crd_st& r : result.stops)
        result.points.push_back(pseudoPoint(r, kCodeStop, idObj, ctx, result.points));
}

namespace {

// The detection with a copy of the values it was made with.
class SelectionStops final : public StopsDetection {
public:
    explicit SelectionStops(const StopsContext& ctx) : ctx_(ctx) {}

    StopsOutcome detect(const TrackPoints& positions, double localStart, double localEnd) const override
    {
        // A new result for each call keeps records of an earlier detection from being merged in.
        arrayof_stops r;
        refresh_stops_and_parkings(positions, r, localStart, localEnd, ctx_);
        StopsOutcome o;
        o.points = std::move(r.points);
        o.parkings = std::move(r.parkings);
        o.stops = std::move(r.stops);
        return o;
    }

private:
    const StopsContext ctx_;
};

}  // namespace

std::shared_ptr<const StopsDetection> selectionStops(const StopsContext& ctx)
{
    return std::make_shared<SelectionStops>(ctx);
}

StopMarksLayer::StopMarksLayer(const Selection& selection, TrackLayer& track, const Settings& settings)
    : MapLayer(LayerSlot::Stop), selection_(selection), track_(track), settings_(settings)
{
}

void StopMarksLayer::refresh_stop(QPainter& canvas, qint64 originX, qint64 originY)
{
    if (selection_.stopMarks.empty())
        return;
    const std::optional<double> reference = track_.standstillReference();
    const int zoom = track_.currentZoom();
    const int base = track_.currentBaseMapType();
    for (const crd_st& m : selection_.stopMarks) {
        // Marks that begin after the track's reference moment are left out; without a reference
        // they are all considered.
        if (reference && m.start() > *reference)
            continue;
        WorldPixel wp;
        if (!calc_xy(m.lon, m.lat, zoom, base, wp))
            continue;
        // Map pixels become canvas pixels by subtracting the origin, clamped because QPoint holds
        // int. The offsets below move each picture up and left, so that the place does not lie at
        // its corner.
        const QPoint q(clampToInt32(wp.x - originX), clampToInt32(wp.y - originY));
        // Stop signs take precedence: hideTrackNodes matters only when they are off. From zoom 15
        // on the sign comes from another picture list and has a larger offset.
        if (settings_.showStopSigns) {
            if (zoom >= 15)
                canvas.drawImage(q - QPoint(12, 12), mapPicture(PictureList::ImSigns, 1));
            else
                canvas.drawImage(q - QPoint(4, 4), mapPicture(PictureList::ImSSign, 1));
        } else if (settings_.hideTrackNodes) {
            canvas.drawImage(q - QPoint(2, 2), mapPicture(PictureList::Lamps2, 1));
        } else {
            canvas.drawImage(q - QPoint(4, 4), mapPicture(PictureList::Lamps, 1));
        }
    }
}

}  // namespace corvane
