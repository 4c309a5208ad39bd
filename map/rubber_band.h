#pragma once
// Rubber-band lines and the hit tests of the mouse tools.
//
// The lines that follow the mouse (a figure's last edge, the measuring line,
// the picking rectangle) are drawn pixel by pixel onto the map picture, and
// the pixels they cover are saved first and put back before the next frame,
// so a mouse move never redraws the map. A frame is drawn in three steps:
// restore_line_pixels(), rubber_line(.., paint = false, ..) for every line,
// then rubber_line(.., paint = true, ..) for the same lines: every pixel is
// saved before any is painted, so restoring brings the picture back bit for
// bit even where two lines of the frame cross.
//
// The hit tests take any integer coordinates (picture pixels, world pixels
// up to 2^31 at zoom 24, metres); every product is formed in 128 bits, so
// nothing overflows for coordinates anywhere in the 32-bit range.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <span>
#include <vector>

#include "map/projection.h"

namespace corvane {

// A pixel list (crdd): picture coordinates of the pixels of a line.
using PixelList = std::vector<QPoint>;

// The pixels of the segment (x1, y1)-(x2, y2) by Bresenham, from the first
// end to the second, keeping only those inside a picture of `clip` size. A
// segment of zero length has no pixels.
PixelList line_pixels(int x1, int y1, int x2, int y2, QSize clip);

// The outline of the rectangle spanned by two corners (the picking band):
// for each row top..bottom the left and right pixel, then for each column
// left..right the top and bottom pixel. Not clipped.
PixelList rectangle_pixels(QPoint a, QPoint b);

// A colour value of the settings and tables (0x00BBGGRR) as an opaque pixel.
QRgb pixelFromBgr(qint32 bgr);

class RubberBand {
public:
    struct SavedPixel {
        qint32 x = 0;
        qint32 y = 0;
        QRgb colour = 0;
    };

    // Appends (x, y, current colour) of every pixel of the list that lies
    // in the picture.
    void save_line_pixels(const QImage& picture, const PixelList& list);
    // Sets every pixel of the list inside the picture to the colour
    // (0x00BBGGRR).
    static void paint_line_pixels(QImage& picture, const PixelList& list, qint32 bgr);
    // Puts back every saved pixel, first to last, and empties the list.
    void restore_line_pixels(QImage& picture);
    // The pixels of the segment (clipped to the picture): saved when paint
    // is false, painted in the colour when true.
    void rubber_line(QImage& picture, int x1, int y1, int x2, int y2, bool paint, qint32 bgr);
    // Forgets the saved pixels without putting them back (the caller redraws
    // the whole map instead).
    void discard() { savedPixels_.clear(); }

    bool empty() const { return savedPixels_.empty(); }
    const std::vector<SavedPixel>& savedPixels() const { return savedPixels_; }

private:
    std::vector<SavedPixel> savedPixels_;
};

// True when (px, py) lies within `tolerance` of the segment (x1, y1)-(x2, y2):
// inside the segment's rectangle widened by the tolerance on both sides and
// lengthened by it at both ends (all bounds strict). A segment of zero
// length accepts the open square of half-side tolerance around its point.
bool CursorOnLine(qint64 px, qint64 py, qint64 x1, qint64 y1, qint64 x2, qint64 y2,
                  int tolerance);

// Even-odd test with a ray towards smaller x: true when p lies inside the
// closed polygon. A horizontal edge never counts, a vertex counts for one of
// its two edges, and a point exactly on an edge is outside that edge's
// count (so the bottom row of a square is inside, its top row outside).
// An empty polygon contains nothing.
bool PointInRegion(std::span<const WorldPixel> points, WorldPixel p);

// Area of the closed polygon (shoelace), whatever its orientation; fewer
// than three distinct points give 0.
double PolygonSquare(std::span<const WorldPixel> points);

}  // namespace corvane
