/*
 * Draws three map layers of primitives. Each draw() builds a PrimitiveCanvas from the layer
 * canvas, the zoom and the base map type; two layers hand that with their list to
 * refresh_primitive_list, while the third projects the unfinished figure and draws its segments
 * itself. Zoom, settings and data are held by reference, so a draw sees their current values and
 * they must outlive the layers.
 */
#include "geo/primitive_layers.h"

#include "geo/stored_primitives_reader.h"
#include "map/rubber_band.h"
#include "shell/settings.h"

namespace corvane {

PrimitiveCanvas primitiveCanvas(const LayerCanvas& c, int zoom, int baseMapType)
{
    PrimitiveCanvas p;
    p.left = c.originX;
    p.top = c.originY;
    p.zoom = zoom;
    p.baseMapType = baseMapType;
    p.clip = c.area;
    p.labelsEverywhere = c.prerender;
    return p;
}

GrObjectsLayer::GrObjectsLayer(StoredPrimitives& stored, const int& zoom, const Settings& settings)
    : MapLayer(LayerSlot::GrObjects), stored_(stored), zoom_(zoom), settings_(settings)
{
}

// The flag is cleared only if a reader is set and is already reading or returns true from
// reload(); otherwise it stays set and the next draw asks again.
void GrObjectsLayer::draw(const LayerCanvas& c)
{
    // The drawing never waits for the table: a read already running
    // answers the reload too, and one that fails is not asked again at
    // every draw.
    if (stored_.grObjectsReload && reader && (reader->reading() || reader->reload()))
        stored_.grObjectsReload = false;
    refresh_primitive_list(c.painter, stored_.grObjects, primitiveCanvas(c, zoom_, settings_.baseMapType));
}

PrimitivesLayer::PrimitivesLayer(const EditorDraft& editor, const int& zoom, const Settings& settings)
    : MapLayer(LayerSlot::Primitives), editor_(editor), zoom_(zoom), settings_(settings)
{
}

void PrimitivesLayer::draw(const LayerCanvas& c)
{
    refresh_primitive_list(c.painter, editor_.figures, primitiveCanvas(c, zoom_, settings_.baseMapType));
}

TempFigureLayer::TempFigureLayer(EditorDraft& editor, const int& zoom, const Settings& settings)
    : MapLayer(LayerSlot::TempFigure), editor_(editor), zoom_(zoom), settings_(settings)
{
}

void TempFigureLayer::draw(const LayerCanvas& c)
{
    // Copied before the size test, so the draft's colour follows the settings even when there is
    // no segment to draw.
    editor_.editorFigureColor = settings_.editorFigureColor;
    if (editor_.figurePoints.size() < 2)
        return;
    // A temporary primitive with nothing but vertices set, enough to pass the points through
    // picturePoints.
    Primitive figure;
    figure.vertices = editor_.figurePoints;
    const std::vector<QPointF> pts = picturePoints(figure, primitiveCanvas(c, zoom_, settings_.baseMapType));
    QPen pen(QColor::fromRgb(pixelFromBgr(editor_.editorFigureColor)), 1);
    // Cosmetic keeps the line one pixel wide under any painter transform.
    pen.setCosmetic(true);
    c.painter.setRenderHint(QPainter::Antialiasing, false);
    c.painter.setPen(pen);
    // The figure stays open: 4 points give 3 lines. Writing i + 1 < size avoids the unsigned wrap
    // of size - 1 on an empty list.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        c.painter.drawLine(pts[i].toPoint(), pts[i + 1].toPoint());
}

}  // namespace corvane
