/*
 * Draws raster maps as translucent four-cornered outlines over the map: first the current one,
 * then the checked ones with their names, then a red frame for the selected one. All go through
 * quad, which turns the corners into canvas coordinates for the given origin and zoom.
 */
#include "map/raster_outlines.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include "map/map_renderer.h"
#include "map/projection.h"
#include "shell/settings.h"

namespace corvane {

namespace {

// The origin is subtracted in 64-bit integers before the conversion to floating point. On false,
// `out` may hold fewer than four points and must not be drawn.
bool quad(const crd_map& m, int zoom, int baseMapType, qint64 x0, qint64 y0, QPolygonF& out)
{
    out.clear();
    for (int i = 0; i < 4; ++i) {
        WorldPixel p;
        if (!calc_xy(m.lon[i], m.lat[i], zoom, baseMapType, p))
            return false;
        out << QPointF(double(p.x - x0), double(p.y - y0));
    }
    return true;
}

}  // namespace

void RasterOutlinesLayer::draw(const LayerCanvas& c)
{
    outlines_.refresh_select2(c.painter, c.originX, c.originY, map_.curZoom, settings_.baseMapType);
}

void RasterOutlines::refresh_select2(QPainter& canvas, qint64 x0, qint64 y0, int zoom,
                                     int baseMapType) const
{
    if (!show)
        return;
    canvas.setRenderHint(QPainter::Antialiasing);
    const QColor fill(223, 255, 223, 128);
    QPolygonF q;
    if (current.cornerSet(0) && current.cornerSet(2)
        && quad(current.completed(), zoom, baseMapType, x0, y0, q)) {
        canvas.setBrush(fill);
        canvas.setPen(QPen(QColor(0, 255, 0), 3, Qt::DashLine));
        canvas.drawPolygon(q);
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    canvas.setFont(font);
    for (int i = 0; i < int(checked.size()); ++i) {
        if (!quad(checked[size_t(i)], zoom, baseMapType, x0, y0, q))
            continue;
        canvas.setBrush(fill);
        // The selected raster gets only its fill here; its frame follows after the loop, where
        // later fills cannot cover it.
        canvas.setPen(i == selected ? Qt::NoPen : QPen(QColor(0, 255, 0), 1, Qt::DotLine));
        canvas.drawPolygon(q);
        const QString name = QFileInfo(checked[size_t(i)].path).completeBaseName();
        // drawText takes the baseline, so the 10-pixel font height is added to put the name below
        // the first corner.
        const QPointF at = q[0] + QPointF(2, 2 + 10);
        canvas.setPen(Qt::black);
        // Eight black copies, each one pixel off, form a rim that keeps the white name readable on
        // light maps.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy)
                    canvas.drawText(at + QPointF(dx, dy), name);
        canvas.setPen(Qt::white);
        canvas.drawText(at, name);
    }
    if (selected >= 0 && selected < int(checked.size())
        && quad(checked[size_t(selected)], zoom, baseMapType, x0, y0, q)) {
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(QColor(255, 0, 0), 3, Qt::DotLine));
        canvas.drawPolygon(q);
    }
}

}  // namespace corvane
