/*
 * Paints overlay objects, whose points are already world pixels, on a canvas known by the world
 * pixel of its top-left corner. The people's-map layer walks the store's visible files, has each
 * new file drawn once into an image by the same routine that can draw straight on the map, and
 * afterwards only places that image. The polygon layer draws its visible objects afresh each time
 * and hands them on as link targets. Both take the store's lists as they stand, so the files of a
 * redraw have to be added before the layers draw.
 */
#include "geo/overlay_layers.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>

#include "map/object_tool_data.h"
#include "shell/settings.h"

namespace corvane {

namespace {

// Rounds the world coordinate first and subtracts the origin after, so a shape keeps its form
// wherever the view starts: x 1000.6 with origin 990 gives 1001 - 990 = 11.
QPolygonF screenPoints(const wik& w, qint64 originX, qint64 originY)
{
    QPolygonF out;
    out.reserve(qsizetype(w.points.size()));
    for (const QPointF& p : w.points)
        out << QPointF(double(std::llround(p.x()) - originX), double(std::llround(p.y()) - originY));
    return out;
}

QPen pen(int a, int r, int g, int b, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(QColor(r, g, b, a), width, style);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

}  // namespace

const QImage& peopleMapPointMarker()
{
    static const QImage marker = [] {
        QImage img(11, 11, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(90, 40, 0), 1.0));
        p.setBrush(QColor(255, 160, 0));
        // The 1 pixel outline lies half a pixel to each side of this rectangle, so it fills 0 to
        // 11 exactly and is not cut at the image's edge.
        p.drawEllipse(QRectF(0.5, 0.5, 10, 10));
        p.setBrush(QColor(90, 40, 0));
        p.drawEllipse(QRectF(4, 4, 3, 3));
        return img;
    }();
    return marker;
}

void refresh_yandex6(QPainter& canvas, const std::vector<const wik*>& objects,
                     const Settings& settings, qint64 originX, qint64 originY)
{
    // The people's-map rasters already show the same objects.
    if (settings.peopleMapLayer || settings.peopleHybridLayer)
        return;
    // The canvas may be the map's own painter, so pen, brush and antialiasing are put back at the
    // end for whatever draws next.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setBrush(Qt::NoBrush);
    for (const wik* w : objects) {
        // Without this, first() below would read from an empty polygon.
        if (w->points.empty())
            continue;
        const QPolygonF pts = screenPoints(*w, originX, originY);
        switch (w->type) {
        case 1:
            if (w->category != QLatin1String("junction-roads"))
                canvas.drawImage(QPointF(pts.first().x() - 5, pts.first().y() - 5),
                                 peopleMapPointMarker());
            break;
        case 2:
            if (w->category == QLatin1String("river")) {
                canvas.setPen(pen(200, 70, 147, 220, 3));
                canvas.drawPolyline(pts);
            } else if (w->category == QLatin1String("railway")) {
                // Two strokes make the track: the white dashes are 1 pixel narrower than the black
                // line, which shows in the gaps and as a half-pixel rim on both sides. Swapping
                // the order would hide the dashes.
                canvas.setPen(pen(200, 0, 0, 0, 4));
                canvas.drawPolyline(pts);
                canvas.setPen(pen(200, 255, 255, 255, 3, Qt::DashLine));
                canvas.drawPolyline(pts);
            } else if (w->category == QLatin1String("trams")) {
                canvas.setPen(pen(200, 255, 255, 255, 4));
                canvas.drawPolyline(pts);
                canvas.setPen(pen(200, 255, 0, 0, 3, Qt::DashLine));
                canvas.drawPolyline(pts);
            } else {
                canvas.setPen(pen(200, 204, 173, 74, 4));
                canvas.drawPolyline(pts);
            }
            break;
        case 3:
            if (w->category == QLatin1String("building-residential"))
                canvas.setPen(pen(200, 255, 0, 0, 2));
            else if (w->category == QLatin1String("hydro-reservoir"))
                canvas.setPen(pen(200, 75, 138, 213, 1.5));
            else if (w->category == QLatin1String("vegetation-park")
                     || w->category == QLatin1String("vegetation"))
                canvas.setPen(pen(200, 127, 255, 127, 2));
            else
                canvas.setPen(pen(200, 241, 241, 241, 1.5));
            canvas.drawPolygon(pts);
            break;
        default:
            break;
        }
    }
    canvas.restore();
}

// Fills with alpha 0x20, that is 32 of 255 or about 13 %, so the map stays readable and
// overlapping polygons look brighter. fromRgba is needed because QColor's plain QRgb constructor
// ignores alpha.
void refresh_wiki3(QPainter& canvas, const std::vector<const wik*>& objects, qint64 originX,
                   qint64 originY)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(QPen(QColor(255, 255, 255, 255), 1.0));
    canvas.setBrush(QColor::fromRgba(0x20FFFFFF));
    for (const wik* w : objects)
        if (!w->points.empty())
            canvas.drawPolygon(screenPoints(*w, originX, originY));
    canvas.restore();
}

PeopleMapLayer::PeopleMapLayer(OverlayStore& store, const Settings& settings)
    : MapLayer(LayerSlot::Yandex6), store_(store), settings_(settings)
{
}

void PeopleMapLayer::draw(const LayerCanvas& c)
{
    // refresh_yandex6 makes the same test, but kept images are placed without calling it.
    // Returning here leaves pictures_ as it is, so they can be used again once the rasters are
    // off.
    if (settings_.peopleMapLayer || settings_.peopleHybridLayer)
        return;
    constexpr qint64 kMargin = 8;       // half the widest pen and the marker
    constexpr qint64 kLargest = 2048;   // larger files are drawn directly
    std::vector<Picture> kept;
    for (const std::shared_ptr<const wiki_kml_p>& file : store_.visibleFiles(OverlayKind::People)) {
        // A picture belongs to one shared list, not to a path: another zoom or a rewritten file
        // gives another list and so a new picture. The weak pointer does not keep objects alive,
        // and once they are gone it locks to null and matches nothing.
        auto found = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& p) {
            return p.source.lock() == file;
        });
        if (found == pictures_.end()) {
            Picture p;
            p.source = file;
            // The bounds start inverted, so a file without any points leaves x0 > x1. Its entry is
            // still kept, with a null image, and later draws skip it without another scan.
            qint64 x0 = LLONG_MAX, y0 = LLONG_MAX, x1 = LLONG_MIN, y1 = LLONG_MIN;
            for (const wik& w : *file)
                for (const QPointF& pt : w.points) {
                    x0 = std::min(x0, std::llround(pt.x()));
                    y0 = std::min(y0, std::llround(pt.y()));
                    x1 = std::max(x1, std::llround(pt.x()));
                    y1 = std::max(y1, std::llround(pt.y()));
                }
            if (x0 <= x1) {
                p.x = x0 - kMargin;
                p.y = y0 - kMargin;
                // Both end pixels count, hence the + 1: points from x 100 to 300 give 200 + 16 + 1
                // = 217 pixels. The widest span that still gets a picture is 2031.
                const qint64 w = x1 - x0 + 2 * kMargin + 1, h = y1 - y0 + 2 * kMargin + 1;
                if (w > kLargest || h > kLargest) {
                    p.direct = true;
                } else {
                    p.image = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
                    // A QImage made from a size holds uninitialised pixels, so it must be cleared
                    // before painting.
                    p.image.fill(Qt::transparent);
                    QPainter painter(&p.image);
                    std::vector<const wik*> objects;
                    objects.reserve(file->size());
                    for (const wik& o : *file)
                        objects.push_back(&o);
                    // With the picture's corner as origin, the objects land on the same whole
                    // pixels, relative to each other, as in a direct drawing.
                    refresh_yandex6(painter, objects, settings_, p.x, p.y);
                    ++drawn_;
                }
            }
            kept.push_back(std::move(p));
        } else {
            // Moving empties the old slot's source, so it cannot match again in this pass.
            kept.push_back(std::move(*found));
        }
        const Picture& p = kept.back();
        if (p.direct) {
            std::vector<const wik*> objects;
            for (const wik& o : *file)
                objects.push_back(&o);
            refresh_yandex6(c.painter, objects, settings_, c.originX, c.originY);
        } else if (!p.image.isNull()) {
            c.painter.drawImage(QPointF(double(p.x - c.originX), double(p.y - c.originY)), p.image);
        }
    }
    // The pictures of the files not shown now go.
    pictures_ = std::move(kept);
}

WikiLayer::WikiLayer(OverlayStore& store, std::vector<WikiPolygon>* linkTargets)
    : MapLayer(LayerSlot::Wiki3), store_(store), linkTargets_(linkTargets)
{
}

void WikiLayer::draw(const LayerCanvas& c)
{
    const std::vector<const wik*>& objects = store_.visible(OverlayKind::Wiki);
    refresh_wiki3(c.painter, objects, c.originX, c.originY);
    if (linkTargets_) {
        // The targets are replaced at each draw and follow the drawing order, so later entries lie
        // on top.
        linkTargets_->clear();
        for (const wik* w : objects)
            linkTargets_->push_back({w->points, w->name, w->link});
    }
}

}  // namespace corvane
