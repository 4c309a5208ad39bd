/*
 * Stamps one marker per photo point, converting the store's degrees to world pixels at every draw,
 * so a new zoom or projection needs no notice. Both are read through references, whose targets
 * must outlive the layer.
 */
#include "geo/pano_layer.h"

#include <QPainter>

#include "geo/photo_store.h"
#include "map/projection.h"
#include "shell/settings.h"

namespace corvane {

const QImage& photoPointMarker()
{
    static const QImage marker = [] {
        // A white frame round a blue square.
        QImage m(8, 8, QImage::Format_ARGB32_Premultiplied);
        m.fill(QColor(255, 255, 255));
        QPainter p(&m);
        p.fillRect(QRect(1, 1, 6, 6), QColor(30, 110, 230));
        return m;
    }();
    return marker;
}

PanoLayer::PanoLayer(const PhotoStore& store, const int& zoom, const Settings& settings)
    : MapLayer(LayerSlot::Pano), store_(store), zoom_(zoom), settings_(settings)
{
}

void PanoLayer::draw(const LayerCanvas& c)
{
    const QImage& marker = photoPointMarker();
    for (const pano& p : store_.points()) {
        WorldPixel px;
        if (!calc_xy(p.lon, p.lat, zoom_, settings_.baseMapType, px))
            break;  // the first failure ends the drawing
        // Half of the 8 pixel marker is 4: a point 100 pixels from the left edge covers 96 to 103.
        c.painter.drawImage(QPointF(double(px.x - c.originX - 4), double(px.y - c.originY - 4)), marker);
    }
}

}  // namespace corvane
