#pragma once
// The map's vector layers drawn as they were drawn before their drawing was
// made fast: the stored primitives and the laid routes. Tests compare the
// layers' pictures with these pixel for pixel.
#include "geo/laid_routes.h"
#include "geo/primitive_drawing.h"

#include <QPainter>
#include <QRect>

#include <span>

namespace corvane {
struct Settings;
}

namespace corvane::reference {

void old_refresh_grObject(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c);
void old_refresh_primitive_list(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c);
// The label of one line segment, as segmentLabel gave it.
std::optional<SegmentLabel> old_segment_label(QPointF p1, QPointF p2, const QString& comment, double f);

// refresh_lines of the laid routes at `zoom`.
void old_refresh_lines(QPainter& canvas, const LaidRoutes& routes, const Settings& settings, int zoom, qint64 dx,
                       qint64 dy, const QRect& area);

}  // namespace corvane::reference
