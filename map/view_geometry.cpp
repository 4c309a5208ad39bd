/*
 * Turns a map point, a zoom and a picture size into the tile grid that covers the picture, and
 * tells which tiles of that grid exist in the world. A caller first clamps the point with
 * clampCenter, then computeViewGeometry fills a ViewGeometry, and worldCellsOnScreen works from
 * that result.
 */
#include "map/view_geometry.h"

#include "map/projection.h"

#include <cmath>

namespace corvane {

namespace {

// A count of tiles: a value with a fraction gets one added, then the
// fraction is cut.
int tilesUp(double v)
{
    // For arguments above -1 this rounds up: 1.5625 gives 2, 2 stays 2, -0.4 gives 0.
    const double whole = std::trunc(v);
    return int(v == whole ? whole : std::trunc(v + 1));
}

}  // namespace

void clampCenter(double& lon, double& lat)
{
    if (!(lon >= -180.0))
        lon = -180.0;
    if (lon > 180.0)
        lon = 180.0;
    if (lat < -kMaxMapLatitude)
        lat = -kMaxMapLatitude;
    if (!(lat <= kMaxMapLatitude))
        lat = kMaxMapLatitude;
}

ViewGeometry computeViewGeometry(QSize size, double lon, double lat, int zoom, int baseMapType)
{
    ViewGeometry g;
    g.width = size.width();
    g.height = size.height();
    g.zoom = qBound(kMinZoom, zoom, kMaxZoom);
    g.cx = int(std::nearbyint(g.width / 2.0));
    g.cy = int(std::nearbyint(g.height / 2.0));

    calc_xy(lon, lat, g.zoom, baseMapType, g.centre);
    g.screenOriginX = g.centre.x - g.cx;
    g.screenOriginY = g.centre.y - g.cy;

    g.centreTileX = int(floorDiv256(g.centre.x));
    g.centreTileY = int(floorDiv256(g.centre.y));
    g.offsetInTileX = int(g.centre.x - 256 * qint64(g.centreTileX));
    g.offsetInTileY = int(g.centre.y - 256 * qint64(g.centreTileY));

    // left and top count the tiles before the centre tile; right and bottom include it. With width
    // 1000 and offsetInTileX 100, cx is 500, left is tilesUp(1.5625) = 2 and right is
    // tilesUp(2.34) = 3. That makes 5 columns, tileOffsetX is 112, and the grid spans -112 to
    // 1168.
    g.left = tilesUp((g.cx - g.offsetInTileX) / 256.0);
    g.top = tilesUp((g.cy - g.offsetInTileY) / 256.0);
    g.right = tilesUp((g.width - g.cx + g.offsetInTileX) / 256.0);
    g.bottom = tilesUp((g.height - g.cy + g.offsetInTileY) / 256.0);
    g.columns = g.left + g.right;
    g.rows = g.top + g.bottom;
    g.firstColumn = g.centreTileX - g.left;
    g.firstRow = g.centreTileY - g.top;

    g.tileOffsetX = 256 * g.left + g.offsetInTileX - g.cx;
    g.tileOffsetY = 256 * g.top + g.offsetInTileY - g.cy;
    return g;
}

bool tileInWorld(int x, int y, int zoom)
{
    const qint32 n = tilesPerSide[qBound(kMinZoom, zoom, kMaxZoom)];
    return x >= 0 && x < n && y >= 0 && y < n;
}

QRect worldCellsOnScreen(const ViewGeometry& g)
{
    const qint64 n = tilesPerSide[qBound(kMinZoom, g.zoom, kMaxZoom)];
    // The half-open range [i0, i1) drops cells outside the world: firstColumn -2 with 5 columns
    // and n = 4 keeps cells 2 to 4.
    const qint64 i0 = qMax<qint64>(0, -qint64(g.firstColumn));
    const qint64 i1 = qMin<qint64>(g.columns, n - g.firstColumn);
    const qint64 j0 = qMax<qint64>(0, -qint64(g.firstRow));
    const qint64 j1 = qMin<qint64>(g.rows, n - g.firstRow);
    if (i0 >= i1 || j0 >= j1)
        return QRect();
    const QPoint topLeft = g.cellPosition(int(i0), int(j0));
    return QRect(topLeft, QSize(int(256 * (i1 - i0)), int(256 * (j1 - j0))));
}

}  // namespace corvane
