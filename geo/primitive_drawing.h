#pragma once
// Drawing graphic primitives onto a picture of the map: point symbols,
// lines with their casing and labels repeated along each segment, polygons
// filled with a hatch, a solid colour or a texture with a shadowed label in
// the middle. Sizes are stored at the primitive's last zoom level m2 and
// halved per level below it. Pure drawing on a QPainter; any thread.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "map/object_tool_data.h"

namespace corvane {

// The font family of the labels.
QString primitiveFontFamily();

// ARGB of a stored colour: opacity 255 - transparency.
QColor primitiveColour(const PrimitiveColour& c);

// The sizes a line or polygon is drawn with at `zoom`; none when the zoom
// lies outside m1..m2 (points are drawn at every zoom).
struct PrimitiveSizes {
    double width = 0;  // w: at least 1 (a polygon of width 0 keeps 0)
    double font = 0;   // f: at least 8
};
std::optional<PrimitiveSizes> primitiveSizes(const Primitive& p, int zoom);

// The pen style of a dash number: 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 long dash, 6 long dash-dot, 7 long dash-dot-dot;
// anything else solid.
QPen primitivePen(const QColor& colour, double width, quint8 dash);

// The measured size of a label text at pixel size `font`, rotated by
// `degrees`: Ceil of its path bounds.
QSize labelBox(const QString& text, int font, double degrees = 0);

// The label of one line segment from p1 to p2 (picture pixels).
struct SegmentLabel {
    QString text;     // the comment, repeated for long segments
    QPoint anchor;    // where the text starts
    double degrees = 0;  // rotation about the anchor
};
std::optional<SegmentLabel> segmentLabel(QPointF p1, QPointF p2, const QString& comment, double f);

// Where a polygon's label goes for picture points `points`; none when the
// polygon is smaller than half the label both ways.
std::optional<QPoint> polygonLabelAt(std::span<const QPointF> points, QSize box);

// Draws the text twice: black at (x - 1, y - 1), white at (x, y).
void draw_shadowed_text(QPainter& canvas, const QString& text, const QFont& font, int x, int y);

// How a picture relates to the world: the world pixel of its top-left
// corner and the zoom and projection the vertices are placed by.
struct PrimitiveCanvas {
    qint64 left = 0;
    qint64 top = 0;
    int zoom = 1;
    int baseMapType = 0;
    QRect clip;                   // picture pixels where line labels may go
    bool labelsEverywhere = false;  // off-screen renderings label every segment
};

// The picture points of a primitive's vertices.
std::vector<QPointF> picturePoints(const Primitive& p, const PrimitiveCanvas& c);

// Draws one primitive. A primitive without vertices, or with values out of
// range, draws what it can and never throws.
void refresh_grObject(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c);
// Every primitive of a list, in order. On a raster picture of 32-bit
// pixels that is neither moved, turned nor clipped, the work is shared by a
// few threads of the call's own, and what was drawn is kept for the next
// redraws on the calling thread (see the laid drawing in the source); the
// pixels are those of drawing each primitive in turn with the painter.
void refresh_primitive_list(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c);

}  // namespace corvane
