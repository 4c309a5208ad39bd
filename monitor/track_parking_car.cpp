// Two of the track layers: refresh_p, the parking and stop marks of the
// selection up to the player's point, and refresh_car, the car picture at
// the last position before the period (or the object's last known one)
// with its hint; with standstillReference, the moment the marks end at.
//
// Main thread only: they paint on the map view's canvas and read the
// selection, the working copies and the layer's host.
#include "monitor/track_drawing.h"

#include "map/map_pictures.h"
#include "map/projection.h"
#include "monitor/track_canvas.h"

#include <cmath>

namespace corvane {

std::optional<double> TrackLayer::standstillReference()
{
    const int s = drawnStart();
    if (s <= 1 || s > int(order_.size()))
        return std::nullopt;
    const PointTextContext ctx = host ? host->textContext() : PointTextContext{};
    return ctx.local(copy(size_t(s - 1)).t);
}

void TrackLayer::refresh_p(QPainter& canvas, qint64 ox, qint64 oy)
{
    if (selection_.pointMarks.empty())
        return;
    const std::optional<double> ref = standstillReference();
    const int z = zoom();
    const int base = baseMapType();
    bool translatedOnly = true;
    const QRect view = reachableRect(canvas, &translatedOnly).adjusted(-24, -24, 24, 24);
    for (const crd_st& m : selection_.pointMarks) {
        if (ref && m.start() > *ref)
            continue;
        WorldPixel wp;
        calc_xy(m.lon, m.lat, z, base, wp);
        const QPoint q(toScreen(wp.x, ox), toScreen(wp.y, oy));
        if (!view.contains(q))
            continue;
        if (z > 14)
            canvas.drawImage(q - QPoint(12, 12), mapPicture(PictureList::ImSigns, 0));
        else
            canvas.drawImage(q - QPoint(4, 4), mapPicture(PictureList::ImSSign, 0));
    }
}

void TrackLayer::refresh_car(QPainter& canvas, qint64 ox, qint64 oy, bool withHint)
{
    if (selection_.objectIndex < 0)
        return;
    for (const TrackPoint& p : selection_.trackPoints.records())
        if (p.isPosition())
            return;
    const std::optional<TrackObjectInfo> info =
        host ? host->objectInfo(selection_.objectIndex) : std::nullopt;
    const int set = info ? info->carPictureSet : 0;
    const PointTextContext ctx = host ? host->textContext() : PointTextContext{};
    const int objectSatellites = info && info->last ? info->last->satellite : 0;

    const TrackPoint* p = nullptr;
    QString contr;
    CarHintSource source = CarHintSource::Row;
    if (!selection_.lastBefore.empty()) {
        p = &selection_.lastBefore[0];
        contr = selection_.lastBefore.placeText(*p);
    } else if (info && info->last && info->last->message > 252 && info->last->satellite > 2) {
        p = &*info->last;
        contr = info->lastContr;
        source = CarHintSource::LastKnown;
    }
    if (!p)
        return;
    const QPoint q = screen(*p, ox, oy, zoom(), baseMapType());
    canvas.drawImage(q - QPoint(24, 24), mapPicture(PictureList::PngCar, 6 * set + 3));
    if (!withHint || !host)
        return;
    CarHint h;
    h.lon = p->lon;
    h.lat = p->lat;
    h.x = q.x();
    h.y = q.y();
    h.text = carHintText(contr, *p, objectSatellites, source, ctx).left(255);
    if (source == CarHintSource::Row) {
        const double local = ctx.local(p->t);
        h.date = std::trunc(local);
        h.time = local - std::trunc(local);
        h.named = contr != QLatin1String("-") && contr != QLatin1String("NOP");
    } else {
        h.date = p->date();
        h.time = p->time();
        h.named = p->named;
    }
    host->addHint(h);
}

}  // namespace corvane
