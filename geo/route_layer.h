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
//
// Built for a thousand routes of a thousand points: each route's world
// pixels (consecutive equal ones merged) and their box are kept for the
// last zooms and made again only when its points change (a hash of them
// is checked on every redraw); a route whose box misses the canvas is left
// out whole. With wide solid pens on a picture where laid coverage gives
// the painter's pixels (coverageFits), the second redraw of one view
// records each route's strokes as coverage, on several threads, and lays
// them in order; the coverage is kept per route and laid again while the
// view, the pen's shape and the points stay, so a redraw of an unchanged
// view strokes nothing (a view seen once, as while panning, is drawn as
// below and costs no recording).
// Elsewhere, on a raster picture the canvas is drawn in bands on several
// threads, each band giving the pen every piece that reaches it, in order,
// so every pixel sees the same pens in the same order as one painter would.
#include "geo/laid_coverage.h"
#include "geo/laid_routes.h"
#include "map/map_layer.h"
#include "map/projection.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace corvane {

struct Settings;

// The pen's alpha for a transparency index 0..10: 255 - 25 * index
// (255 down to 5); an index beyond 10 counts as 10.
int routeAlphaOf(int transparency);

// The world pixels of a route's points at one zoom, consecutive equal ones
// merged, and their box.
struct RoutePixels {
    std::vector<WorldPixel> pixels;
    qint64 minX = 0, minY = 0, maxX = 0, maxY = 0;
};
RoutePixels routePixels(const std::vector<LonLatPoint>& points, int zoom, int baseMapType);

class RouteLayer : public MapLayer {
public:
    // `zoom` is the map's current zoom (curZoom), read at every draw.
    RouteLayer(const LaidRoutes& routes, const Settings& settings, const int& zoom);

    // Draws onto the canvas whose top-left corner is world pixel (dx, dy);
    // `area` is the canvas (the parts outside it are left out).
    void refresh_lines(QPainter& canvas, qint64 dx, qint64 dy, const QRect& area);
    void draw(const LayerCanvas& c) override { refresh_lines(c.painter, c.originX, c.originY, c.area); }

    // Fewer points than this are drawn on the caller's painter alone.
    static constexpr size_t kBandedPoints = 20000;
    // Threads the bands are drawn on (1: on the caller's painter alone),
    // from how many points on.
    void setThreads(int threads, size_t fromPoints = kBandedPoints)
    {
        threads_ = std::max(1, threads);
        bandedFrom_ = fromPoints;
    }

private:
    // What one route's pixels were made from.
    struct Kept {
        const LonLatPoint* data = nullptr;
        size_t count = 0;
        size_t hash = 0;
        int zoom = 0;
        int baseMapType = 0;
        quint64 used = 0;  // the redraw that used them last
        quint64 made = 0;  // when the pixels were made: the strokes made from them know it
        RoutePixels px;
    };
    static constexpr int kZoomsKept = 2;
    using KeptZooms = std::array<Kept, kZoomsKept>;

    // The pixels of `points` at the zoom kept in `kept`; null when none.
    const Kept* keptPixels(KeptZooms& kept, const std::vector<LonLatPoint>& points, int zoom, int base);
    // The pixels of `points` at the zoom, from `kept` or made into it.
    const Kept& pixelsOf(KeptZooms& kept, const std::vector<LonLatPoint>& points, int zoom, int base);

    // What one route's strokes were recorded for: the canvas, the pen's
    // shape and the pixels (by when they were made).
    struct StrokesView {
        qint64 dx = 0, dy = 0;
        QRect area;
        QSize device;
        qreal width = 0;
        int circleFrom = 0;
        quint64 pixels = 0;
        bool operator==(const StrokesView&) const = default;
    };
    // One route's drawing in a view: the coverage of its strokes (its runs,
    // then its start circles) in drawing order.
    struct KeptStrokes {
        bool valid = false;
        StrokesView view;
        std::vector<Coverage> strokes;
    };

    const LaidRoutes& routes_;
    const Settings& settings_;
    const int& zoom_;
    int threads_;
    size_t bandedFrom_ = kBandedPoints;
    quint64 redraw_ = 0;
    std::atomic<quint64> made_{0};  // pixels are made on several threads
    std::vector<KeptZooms> kept_;  // per node
    KeptZooms keptDraft_;
    // The canvas of the last redraw: strokes are recorded from the second
    // redraw of a canvas on, so panning (a new canvas each time) records
    // nothing.
    struct Canvas {
        qint64 dx = 0, dy = 0;
        QRect area;
        QSize device;
        int zoom = 0, base = 0;
        bool operator==(const Canvas&) const = default;
    };
    Canvas lastCanvas_;
    std::vector<KeptStrokes> strokes_;  // per node
    KeptStrokes strokesDraft_;
    std::vector<std::unique_ptr<CoverageScratch>> scratches_;  // per recording thread
};

}  // namespace corvane
