/*
 * Keeps a filtered copy of the detected fuel events and serves it to both painting and hint
 * lookup. setEvents replaces the list; draw projects each entry anew, so a zoom change needs no
 * new setEvents. The zoom and map type are held by reference, so the variables given to the
 * constructor must outlive the layer.
 */
#include "analysis/fuel_charges_layer.h"

#include "map/projection.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

QImage drawMarker(bool fill)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A drop: green for a fill, red for a drain, with a plus or a minus.
    QPainterPath drop;
    drop.moveTo(8, 0.5);
    drop.cubicTo(12, 6, 14.5, 8.5, 14.5, 10.5);
    // Lower half of a circle of radius 6.5 around (8, 10.5): the negative sweep runs clockwise
    // from (14.5, 10.5) through the bottom to (1.5, 10.5).
    drop.arcTo(1.5, 4, 13, 11.5, 0, -180);
    drop.cubicTo(1.5, 8.5, 4, 6, 8, 0.5);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(fill ? QColor(30, 160, 60) : QColor(210, 40, 40));
    p.drawPath(drop);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    if (fill)
        p.drawLine(QPointF(8, 7.5), QPointF(8, 13.5));
    return img;
}

}  // namespace

FuelChargesLayer::FuelChargesLayer(const int& zoom, const quint8& baseMapType)
    : MapLayer(LayerSlot::Charges), zoom_(zoom), baseMapType_(baseMapType)
{
}

const QImage& FuelChargesLayer::marker(bool fill)
{
    // Painted once, at the first call, then shared by all layers.
    static const QImage up = drawMarker(true);
    static const QImage down = drawMarker(false);
    return fill ? up : down;
}

void FuelChargesLayer::setEvents(const std::vector<FuelEvent>& events)
{
    events_.clear();
    for (const FuelEvent& e : events)
        if (e.placed)
            events_.push_back({e.lon, e.lat, e.stored, double(e.amount)});
}

void FuelChargesLayer::draw(const LayerCanvas& c)
{
    for (const HintFuelEvent& e : events_) {
        WorldPixel pt;
        if (!calc_xy(e.lon, e.lat, zoom_, baseMapType_, pt))
            return;  // a failure ends the drawing
        // Centres the image on the event: pixel 500 with origin 300 gives a left edge of 192. A
        // zero amount counts as a fill.
        c.painter.drawImage(QPointF(double(pt.x - 8 - c.originX), double(pt.y - 8 - c.originY)),
                            marker(e.amount >= 0));
    }
}

bool FuelChargesLayer::get(int index, HintFuelEvent& out) const
{
    // On a bad index `out` stays untouched.
    if (index < 0 || index >= int(events_.size()))
        return false;
    out = events_[size_t(index)];
    return true;
}

}  // namespace corvane
