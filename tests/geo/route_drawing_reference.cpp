// refresh_lines as it was before the layer kept its routes' pixels per
// zoom: the reference the new drawing is compared with pixel for pixel.
// Kept as it was; do not speed it up.
#include "tests/geo/vector_drawing_reference.h"

#include "geo/route_layer.h"
#include "map/map_drawing.h"
#include "map/projection.h"
#include "shell/drawing.h"
#include "shell/settings.h"

#include <QPen>

#include <algorithm>
#include <vector>

namespace corvane::reference {

namespace {

// Draws the checked routes and the route being laid by projecting their points anew on each call.
// old_refresh_lines picks the routes and sets a pen, then drawRoute turns points into screen
// pixels, joins the legs near the area into polylines and marks the start with circles. The pen
// must be set before drawRoute, which takes its margin from the pen's width.
QPen routePen(qint32 colourBgr, int transparency, int width, int style)
{
    QColor c = bgrToColor(quint32(colourBgr) & 0xFFFFFFu);
    c.setAlpha(routeAlphaOf(transparency));
    QPen pen(c, std::max(0, width));
    setDash(pen, quint8(std::clamp(style, 0, 255)));
    return pen;
}

void drawRoute(QPainter& canvas, const std::vector<LonLatPoint>& points, int zoom, int base, qint64 dx, qint64 dy,
               const QRect& area, int circleFrom)
{
    if (points.empty())
        return;
    auto screen = [&](const LonLatPoint& p) {
        WorldPixel w;
        calc_xy(p.lon, p.lat, zoom, base, w);
        // Far from the view at a high zoom the difference may not fit an int; the limit of
        // 1000000000 does, with room for the margin.
        return QPoint(int(std::clamp<qint64>(w.x - dx, -1000000000, 1000000000)),
                      int(std::clamp<qint64>(w.y - dy, -1000000000, 1000000000)));
    };
    // Widens the area so that a leg just outside it, whose thick line still reaches in, is drawn.
    const int margin = canvas.pen().width() + 8;
    const QRect view = area.adjusted(-margin, -margin, margin, margin);
    std::vector<QPoint> run;
    run.reserve(std::min<size_t>(points.size(), 65536));
    auto flush = [&] {
        if (run.size() >= 2)
            canvas.drawPolyline(run.data(), int(run.size()));
        run.clear();
    };
    QPoint prev = screen(points.front());
    const QPoint first = prev;
    for (size_t i = 1; i < points.size(); ++i) {
        const QPoint p = screen(points[i]);
        // Points falling on the same pixel add nothing to the line and are skipped.
        if (p == prev)
            continue;
        const QRect leg = QRect(prev, p).normalized();
        // The leg's bounding rectangle is tested, so a leg crossing the area with both ends
        // outside is still drawn. A leg that misses ends the run.
        if (leg.intersects(view)) {
            if (run.empty())
                run.push_back(prev);
            run.push_back(p);
        } else {
            flush();
        }
        prev = p;
    }
    // The last run has no later leg to end it.
    flush();
    canvas.setBrush(Qt::NoBrush);
    // Squares of side 3, 4 and 5 around the first point for i = 0, 1 and 2; starting from 1 leaves
    // out the smallest.
    for (int i = circleFrom; i <= 2; ++i)
        canvas.drawEllipse(QRect(first.x() - i, first.y() - i, i + 3, i + 3));
}

}  // namespace

void old_refresh_lines(QPainter& canvas, const LaidRoutes& r, const Settings& settings, int zoom, qint64 dx,
                       qint64 dy, const QRect& area)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(routePen(0, settings.routeAlpha, settings.routeWidth, settings.routeStyle));
    // Tree rows and routes share the index n, so the loop stops at the shorter of the two.
    for (int n = 0; n < r.tree.size() && n < int(r.routes.size()); ++n) {
        const ArtLaidRoute& route = r.routes[size_t(n)];
        if (!r.isChecked(n) || route.id < 0 || no_route(route) || route.points.empty())
            continue;
        canvas.setPen(routePen(route.color, settings.routeAlpha, settings.routeWidth, settings.routeStyle));
        drawRoute(canvas, route.points, zoom, settings.baseMapType, dx, dy, area, 0);
    }
    const LaidRouteDraft& d = r.draft;
    // The draft comes after the laid routes and so lies on top of them, with its own pen and two
    // circles instead of three.
    if (!d.newRoutePoints.empty() && d.chLength) {
        canvas.setPen(routePen(settings.newRouteColor, settings.newRouteAlpha, settings.newRouteWidth,
                               settings.newRouteStyle));
        drawRoute(canvas, d.newRoutePoints, zoom, settings.baseMapType, dx, dy, area, 1);
    }
    canvas.restore();
}

}  // namespace corvane::reference
