#include "geo/route_layer.h"

#include "map/map_drawing.h"
#include "map/projection.h"
#include "shell/drawing.h"
#include "shell/settings.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace corvane {

int routeAlphaOf(int transparency)
{
    return 255 - 25 * std::clamp(transparency, 0, 10);
}

namespace {

QPen routePen(qint32 colourBgr, int transparency, int width, int style)
{
    QColor c = bgrToColor(quint32(colourBgr) & 0xFFFFFFu);
    c.setAlpha(routeAlphaOf(transparency));
    // Width 0: the thinnest line the device draws.
    QPen pen(c, std::max(0, width));
    setDash(pen, quint8(std::clamp(style, 0, 255)));
    return pen;
}

}  // namespace

RouteLayer::RouteLayer(const LaidRoutes& routes, const Settings& settings, const int& zoom)
    : MapLayer(LayerSlot::Lines), routes_(routes), settings_(settings), zoom_(zoom)
{
}

void RouteLayer::drawRoute(QPainter& canvas, const std::vector<LonLatPoint>& points, qint64 dx, qint64 dy,
                           const QRect& area, int circleFrom)
{
    if (points.empty())
        return;
    const int zoom = zoom_;
    const int base = settings_.baseMapType;
    auto screen = [&](const LonLatPoint& p) {
        WorldPixel w;
        calc_xy(p.lon, p.lat, zoom, base, w);
        return QPoint(int(std::clamp<qint64>(w.x - dx, -1000000000, 1000000000)),
                      int(std::clamp<qint64>(w.y - dy, -1000000000, 1000000000)));
    };
    // The canvas with a margin for the pen.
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
        if (p == prev)
            continue;
        // A leg whose box misses the canvas is left out.
        const QRect leg = QRect(prev, p).normalized();
        if (leg.intersects(view)) {
            if (run.empty())
                run.push_back(prev);
            run.push_back(p);
        } else {
            flush();
        }
        prev = p;
    }
    flush();
    canvas.setBrush(Qt::NoBrush);
    for (int i = circleFrom; i <= 2; ++i)
        canvas.drawEllipse(QRect(first.x() - i, first.y() - i, i + 3, i + 3));
}

void RouteLayer::refresh_lines(QPainter& canvas, qint64 dx, qint64 dy, const QRect& area)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(routePen(0, settings_.routeAlpha, settings_.routeWidth, settings_.routeStyle));
    const LaidRoutes& r = routes_;
    for (int n = 0; n < r.tree.size() && n < int(r.routes.size()); ++n) {
        const ArtLaidRoute& route = r.routes[size_t(n)];
        if (!r.isChecked(n) || route.id < 0 || no_route(route) || route.points.empty())
            continue;
        canvas.setPen(routePen(route.color, settings_.routeAlpha, settings_.routeWidth, settings_.routeStyle));
        drawRoute(canvas, route.points, dx, dy, area, 0);
    }
    const LaidRouteDraft& d = r.draft;
    if (!d.newRoutePoints.empty() && d.chLength) {
        canvas.setPen(routePen(settings_.newRouteColor, settings_.newRouteAlpha, settings_.newRouteWidth,
                               settings_.newRouteStyle));
        drawRoute(canvas, d.newRoutePoints, dx, dy, area, 1);
    }
    canvas.restore();
}

}  // namespace corvane
