#pragma once
// The laid routes on the map (refresh_lines): every checked route of the
// tree (id 0 or more) in tree index order, a line from point to point in
// the route's colour with the laid routes' width, dash and transparency,
// anti-aliased, and three start circles on its first point; then the route
// being laid, while "Создаваемый маршрут" is ticked, in its own colour,
// width, dash and transparency with two start circles. Drawn from the node
// data alone; whether the panel is shown or not. Only the parts of a route
// on the canvas are given to the pen, and consecutive points on one pixel
// are merged.
#include "geo/laid_routes.h"
#include "map/map_layer.h"

namespace corvane {

struct Settings;

// The pen's alpha for a transparency index 0..10: 255 - 25 * index
// (255 down to 5); an index beyond 10 counts as 10.
int routeAlphaOf(int transparency);

class RouteLayer : public MapLayer {
public:
    // `zoom` is the map's current zoom (curZoom), read at every draw.
    RouteLayer(const LaidRoutes& routes, const Settings& settings, const int& zoom);

    // Draws onto the canvas whose top-left corner is world pixel (dx, dy);
    // `area` is the canvas (the parts outside it are left out).
    void refresh_lines(QPainter& canvas, qint64 dx, qint64 dy, const QRect& area);
    void draw(const LayerCanvas& c) override { refresh_lines(c.painter, c.originX, c.originY, c.area); }

private:
    void drawRoute(QPainter& canvas, const std::vector<LonLatPoint>& points, qint64 dx, qint64 dy,
                   const QRect& area, int circleFrom);

    const LaidRoutes& routes_;
    const Settings& settings_;
    const int& zoom_;
};

}  // namespace corvane
