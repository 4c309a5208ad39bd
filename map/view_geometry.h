#pragma once
// Where the visible picture of the map lies in the world: the world pixel at
// its top-left corner, the grid of tiles that covers it and the off-screen
// picture three grids wide around it. Computed at the start of every redraw
// and by the background pre-render from the same inputs.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include "map/projection.h"

namespace corvane {

// The latitude limit of the square Mercator world.
inline constexpr double kMaxMapLatitude = 85.051128;

// Clamps the current point into the world: a longitude not >= -180 becomes
// -180 (NaN included), one above 180 becomes 180; a latitude below -85.051128
// becomes -85.051128, one not <= 85.051128 becomes 85.051128.
void clampCenter(double& lon, double& lat);

struct ViewGeometry {
    int width = 0;  // W, the picture's size
    int height = 0;
    int cx = 0;  // Round(W/2), Round(H/2)
    int cy = 0;
    int zoom = 1;
    WorldPixel centre;    // world pixel of the current point
    int centreTileX = 0;  // tile of the current point
    int centreTileY = 0;
    int offsetInTileX = 0;  // the current point inside its tile
    int offsetInTileY = 0;
    int left = 0;  // tiles needed on each side of the centre tile
    int top = 0;
    int right = 0;
    int bottom = 0;
    int columns = 0;  // the visible tile grid
    int rows = 0;
    int firstColumn = 0;  // world tile of grid cell (0, 0)
    int firstRow = 0;
    qint64 screenOriginX = 0;  // world pixel at the picture's top-left corner
    qint64 screenOriginY = 0;
    int tileOffsetX = 0;  // grid cell (i, j) lies at (256 i - tileOffsetX, 256 j - tileOffsetY)
    int tileOffsetY = 0;

    bool isEmpty() const { return width <= 0 || height <= 0 || columns <= 0 || rows <= 0; }
    // Screen position of grid cell (i, j).
    QPoint cellPosition(int i, int j) const
    {
        return QPoint(256 * i - tileOffsetX, 256 * j - tileOffsetY);
    }
    // The off-screen picture: three grids in each direction.
    QSize bigBitmapSize() const { return QSize(3 * columns * 256, 3 * rows * 256); }
    // Where the visible picture's (0, 0) lies in the off-screen picture.
    QPoint visibleInBig() const
    {
        const QSize big = bigBitmapSize();
        return QPoint(big.width() / 3 + tileOffsetX, big.height() / 3 + tileOffsetY);
    }
    // World pixel of the off-screen picture's top-left corner.
    qint64 bigOriginX() const { return screenOriginX - 256 * qint64(columns) - tileOffsetX; }
    qint64 bigOriginY() const { return screenOriginY - 256 * qint64(rows) - tileOffsetY; }
    // The 3 x 3 grid of the off-screen picture starts here.
    int bigFirstColumn() const { return firstColumn - columns; }
    int bigFirstRow() const { return firstRow - rows; }
};

// The geometry of a picture of `size` around (lon, lat) at `zoom` on the
// grid of the selected base map. lon and lat are expected clamped.
ViewGeometry computeViewGeometry(QSize size, double lon, double lat, int zoom, int baseMapType);

// Whether a tile lies in the world at `zoom` (no wrap-around).
bool tileInWorld(int x, int y, int zoom);

// The grid cells of a view that lie in the world (the ones a redraw paints),
// as one rectangle in the picture's coordinates; it may reach past the
// picture's edges. Empty when no cell does.
QRect worldCellsOnScreen(const ViewGeometry& g);

}  // namespace corvane
