/*
 * Turns segments and rectangles into lists of pixels, remembers the picture colours under such
 * lists so that they can be put back, and answers geometric questions about segments and polygons.
 * A rubber line goes through line_pixels first, and its list is then either saved or painted. The
 * saved list is the only state: it grows with each save until restoring or discarding empties it.
 * The hit tests and the area are free functions that keep nothing between calls.
 */
#include "map/rubber_band.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace corvane {
namespace {

int sign(qint64 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

using i128 = __int128;

}  // namespace

PixelList line_pixels(int x1, int y1, int x2, int y2, QSize clip)
{
    PixelList list;
    const int w = clip.width();
    const int h = clip.height();
    // The subtraction is done in 64 bits because the distance between two int coordinates can be
    // larger than an int holds.
    qint64 dx = std::llabs(qint64(x2) - x1);
    qint64 dy = std::llabs(qint64(y2) - y1);
    const int sx = sign(qint64(x2) - x1);
    const int sy = sign(qint64(y2) - y1);
    if (dx == 0 && dy == 0)
        return list;
    const bool steep = dx < dy;
    if (steep)
        std::swap(dx, dy);
    // Error term of the walk along the longer axis. For (0, 0)-(4, 2) dx = 4, dy = 2 and e starts
    // at 0; each side step takes off 8 and each step forward adds 4, which gives (0,0), (1,1),
    // (2,1), (3,2), (4,2).
    qint64 e = 2 * dy - dx;
    qint64 x = x1;
    qint64 y = y1;
    const auto add = [&](qint64 px, qint64 py) {
        if (px >= 0 && px < w && py >= 0 && py < h)
            list.emplace_back(int(px), int(py));
    };
    for (qint64 i = 1; i <= dx; ++i) {
        add(x, y);
        while (e >= 0) {
            if (steep)
                x += sx;
            else
                y += sy;
            e -= 2 * dx;
        }
        if (steep)
            y += sy;
        else
            x += sx;
        e += 2 * dy;
    }
    // The loop adds a pixel before each step, so the far end is still due here: dx + 1 pixels in
    // all before clipping.
    add(x, y);
    return list;
}

PixelList rectangle_pixels(QPoint a, QPoint b)
{
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    PixelList list;
    // Corner pixels are listed by both loops, so the size counts them twice: corners (2, 3) and
    // (4, 4) give 2*2 + 2*3 = 10 entries.
    list.reserve(size_t(2 * (qint64(bottom) - top + 1) + 2 * (qint64(right) - left + 1)));
    for (int y = top; y <= bottom; ++y) {
        list.emplace_back(left, y);
        list.emplace_back(right, y);
        // Leaving before the increment keeps y from overflowing when bottom is the largest int;
        // the column loop does the same.
        if (y == bottom)
            break;
    }
    for (int x = left; x <= right; ++x) {
        list.emplace_back(x, top);
        list.emplace_back(x, bottom);
        if (x == right)
            break;
    }
    return list;
}

QRgb pixelFromBgr(qint32 bgr)
{
    // Red sits in the lowest byte, so 0x000000FF becomes pure red. The top byte is ignored.
    const quint32 v = quint32(bgr);
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void RubberBand::save_line_pixels(const QImage& picture, const PixelList& list)
{
    const QRect inside = picture.rect();
    for (const QPoint& p : list)
        if (inside.contains(p))
            savedPixels_.push_back({p.x(), p.y(), picture.pixel(p)});
}

void RubberBand::paint_line_pixels(QImage& picture, const PixelList& list, qint32 bgr)
{
    const QRect inside = picture.rect();
    const QRgb colour = pixelFromBgr(bgr);
    for (const QPoint& p : list)
        if (inside.contains(p))
            picture.setPixel(p, colour);
}

void RubberBand::restore_line_pixels(QImage& picture)
{
    if (savedPixels_.empty())
        return;
    const QRect inside = picture.rect();
    // When a pixel was saved twice the later entry wins, so one saved after painting would bring
    // back the line's colour instead of the map's.
    for (const SavedPixel& s : savedPixels_)
        if (inside.contains(s.x, s.y))
            picture.setPixel(s.x, s.y, s.colour);
    savedPixels_.clear();
}

void RubberBand::rubber_line(QImage& picture, int x1, int y1, int x2, int y2, bool paint,
                             qint32 bgr)
{
    const PixelList list = line_pixels(x1, y1, x2, y2, picture.size());
    if (paint)
        paint_line_pixels(picture, list, bgr);
    else
        save_line_pixels(picture, list);
}

bool CursorOnLine(qint64 px, qint64 py, qint64 x1, qint64 y1, qint64 x2, qint64 y2,
                  int tolerance)
{
    // Turns the point into the segment's own axes. For (0, 0)-(10, 0) and tolerance 3, the point
    // (12, 2) has along 12 and across 2 and hits, while (13, 0) misses because 13 < 13 is false.
    // With both ends equal atan2 gives 0, so the axes stay x and y.
    const long double a = std::atan2((long double)(y2 - y1), (long double)(x2 - x1));
    const long double c = std::cos(a);
    const long double s = std::sin(a);
    const long double along = std::nearbyint((long double)(px - x1) * c + (long double)(py - y1) * s);
    const long double across = std::nearbyint((long double)(py - y1) * c - (long double)(px - x1) * s);
    const long double length = std::nearbyint((long double)(x2 - x1) * c + (long double)(y2 - y1) * s);
    const long double t = tolerance;
    return -t < across && across < t && -t < along && along < length + t;
}

bool PointInRegion(std::span<const WorldPixel> points, WorldPixel p)
{
    if (points.empty())
        return false;
    const size_t high = points.size() - 1;
    bool inside = false;
    const auto edge = [&](const WorldPixel& a, const WorldPixel& b) {
        if (!((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)))
            return;
        // px > xa + (xb - xa)(py - ya)/(yb - ya), compared exactly: both
        // sides multiplied by (yb - ya), the inequality turning with its sign.
        const i128 lhs = i128(p.x - a.x) * i128(b.y - a.y);
        const i128 rhs = i128(b.x - a.x) * i128(p.y - a.y);
        // For the edge (0, 0)-(4, 8) and p = (3, 4), lhs is 24 and rhs is 16, so p lies right of
        // the crossing at x = 2 and the parity flips.
        const bool right = (b.y > a.y) ? lhs > rhs : lhs < rhs;
        if (right)
            inside = !inside;
    };
    // The closing edge between the last point and the first. With a single point it joins the
    // point to itself and never counts.
    edge(points[0], points[high]);
    for (size_t i = 1; i <= high; ++i)
        edge(points[i], points[i - 1]);
    return inside;
}

double PolygonSquare(std::span<const WorldPixel> points)
{
    if (points.empty())
        return 0.0;
    i128 sum = 0;
    const size_t high = points.size() - 1;
    for (size_t i = 0; i <= high; ++i) {
        const size_t j = (i == high) ? 0 : i + 1;
        // The square (0,0), (2,0), (2,2), (0,2) sums to -8, the reverse order to 8; both end as
        // area 4.
        sum += i128(points[i].y - points[j].y) * i128(points[j].x + points[i].x);
    }
    if (sum < 0)
        sum = -sum;
    return double((long double)sum / 2.0L);
}

}  // namespace corvane
