/*
 * Turns two geographic corners into world pixels, shifts them by the canvas origin and paints the
 * rectangle between them. The corners are references into the shared MapMouse, so filling in an
 * unset second corner during a draw changes the mouse's state too.
 */
#include "map/pick_rect_layer.h"

#include "map/map_renderer.h"
#include "map/projection.h"
#include "shell/settings.h"

namespace corvane {

void drawPickRect(QPainter& canvas, LonLat& corner1, LonLat& corner2, int zoom, int baseMapType,
                  qint64 originX, qint64 originY)
{
    if (!corner1.isSet())
        return;
    if (!corner2.isSet())
        corner2 = corner1;
    WorldPixel p1;
    WorldPixel p2;
    calc_xy(corner1.lon, corner1.lat, zoom, baseMapType, p1);
    calc_xy(corner2.lon, corner2.lat, zoom, baseMapType, p2);
    const qreal x1 = qreal(p1.x - originX);
    const qreal y1 = qreal(p1.y - originY);
    const qreal x2 = qreal(p2.x - originX);
    const qreal y2 = qreal(p2.y - originY);
    // Saved and restored so that the pen, brush and antialiasing set here do not carry over to
    // later drawing with this painter.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(x1, y1, x2 - x1, y2 - y1);
    // Filled first so that the outline stays on top.
    canvas.fillRect(r, QColor(223, 255, 223, 128));
    canvas.setPen(QPen(QColor(0, 255, 0, 255), 3));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(r);
    canvas.restore();
}

PickRectLayer::PickRectLayer(LayerSlot slot, PickTool tool, MapMouse& mouse,
                             const MapRenderer& map, const Settings& settings)
    : MapLayer(slot), tool_(tool), mouse_(mouse), map_(map), settings_(settings)
{
}

void PickRectLayer::draw(const LayerCanvas& c)
{
    drawPickRect(c.painter, mouse_.corner1[tool_], mouse_.corner2[tool_], map_.curZoom,
                 settings_.baseMapType, c.originX, c.originY);
}

}  // namespace corvane
