/*
 * Draws track legs into a pixel buffer and lays the result over a QPainter canvas as an image.
 * After begin sizes the buffer and setPen fills the style table, drawPolyline passes each leg to
 * segment, which writes simple legs itself and hands dashed, wide or partly outside ones to line;
 * line clips, walks the pixels and writes through plot and put. Both widen the used area, which
 * compositePart and overlay rely on to skip empty pixels. Since a pixel holds one value, crossing
 * legs blend with the canvas once, even in a translucent colour.
 */
#include "monitor/track_raster.h"

#include <QImage>
#include <QPen>

#include <cmath>

namespace corvane {

QVector<int> dashPixels(Qt::PenStyle style, int width)
{
    if (style == Qt::SolidLine || style == Qt::NoPen || style == Qt::CustomDashLine)
        return {};
    return dashPixels(QPen(style).dashPattern(), width);
}

// Rounds each entry to whole pixels, at least 1, so a non-empty pattern has a positive period in
// line. With width 3, {4, 2} becomes {12, 6}; with width 1, an entry of 0.2 becomes 1.
QVector<int> dashPixels(const QList<qreal>& pattern, int width)
{
    const int w = std::max(1, width);
    QVector<int> px;
    for (qreal v : pattern)
        px.push_back(std::max(1, int(std::lround(v * w))));
    return px;
}

void TrackRaster::begin(QSize size, QPoint origin, bool indexed)
{
    size_ = size;
    origin_ = origin;
    indexed_ = indexed;
    const size_t n = size_t(std::max(0, size.width())) * size_t(std::max(0, size.height()));
    if (indexed) {
        buf_.clear();
        buf_.shrink_to_fit();
        cells_.assign(n, 0);
    } else {
        cells_.clear();
        cells_.shrink_to_fit();
        buf_.assign(n, 0);
    }
    // An inverted box stands for nothing drawn: the first leg's min and max replace it, and
    // compositePart returns early while it lasts.
    minX_ = size.width();
    minY_ = size.height();
    maxX_ = -1;
    maxY_ = -1;
    touched_ = 0;
}

void TrackRaster::setPen(int style, const RasterPen& pen)
{
    if (style >= 0 && style < kMaxStyles)
        pens_[size_t(style)] = pen;
}

void TrackRaster::plot(int x, int y, quint32 v, int width)
{
    const int w = size_.width();
    const int h = size_.height();
    if (width <= 1) {
        put(size_t(y) * size_t(w) + size_t(x), v);
        return;
    }
    // Even widths reach one pixel further left and up: at x = 10, width 4 covers 8 to 11 and width
    // 3 covers 9 to 11.
    const int x0 = std::max(0, x - width / 2), x1 = std::min(w - 1, x - width / 2 + width - 1);
    const int y0 = std::max(0, y - width / 2), y1 = std::min(h - 1, y - width / 2 + width - 1);
    for (int yy = y0; yy <= y1; ++yy)
        for (int xx = x0; xx <= x1; ++xx)
            put(size_t(yy) * size_t(w) + size_t(xx), v);
}

void TrackRaster::line(QPoint a, QPoint b, quint32 v, const RasterPen& pen, int& dashPos)
{
    const int w = size_.width();
    const int h = size_.height();
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
    // A negative coordinate turns into a huge unsigned value, so one comparison checks both edges.
    const bool inside = unsigned(x0) < unsigned(w) && unsigned(x1) < unsigned(w) && unsigned(y0) < unsigned(h)
        && unsigned(y1) < unsigned(h);
    double t1 = 1;
    if (!inside) {
        // Clip to the picture (Liang-Barsky on the parameter of the segment).
        double t0 = 0;
        // On a picture 100 wide, a level leg from x = -50 to 150 gets t0 = 0.25 and t1 = 0.745, so
        // it is drawn from 0 to 99; dashPos gains 50 before, 99 while drawing and 51 after, the
        // full 200 steps.
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const auto clip = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!(clip(-dx, a.x()) && clip(dx, w - 1 - a.x()) && clip(-dy, a.y()) && clip(dy, h - 1 - a.y()))) {
            dashPos += steps;
            return;
        }
        // Rounding may land just past the edge, and a one-pixel plot writes without a bounds
        // check.
        x0 = std::clamp(int(std::lround(a.x() + t0 * dx)), 0, w - 1);
        y0 = std::clamp(int(std::lround(a.y() + t0 * dy)), 0, h - 1);
        x1 = std::clamp(int(std::lround(a.x() + t1 * dx)), 0, w - 1);
        y1 = std::clamp(int(std::lround(a.y() + t1 * dy)), 0, h - 1);
        dashPos += int(std::lround(t0 * steps));
    }

    const int width = std::max(1, pen.width);
    minX_ = std::min({minX_, x0 - width, x1 - width});
    maxX_ = std::max({maxX_, x0 + width, x1 + width});
    minY_ = std::min({minY_, y0 - width, y1 - width});
    maxY_ = std::max({maxY_, y0 + width, y1 + width});

    int period = 0;
    for (int d : pen.dashPixels)
        period += d;

    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    int err = ax - ay;
    int x = x0, y = y0;
    for (;;) {
        bool on = true;
        if (period > 0) {
            // With {12, 6} and dashPos 31, 31 % 18 = 13 is past the 12 drawn pixels and 1 into the
            // gap, so the pixel is off; even entries are drawn.
            int pos = dashPos % period;
            for (int k = 0; k < pen.dashPixels.size(); ++k) {
                if (pos < pen.dashPixels[k]) {
                    on = (k % 2) == 0;
                    break;
                }
                pos -= pen.dashPixels[k];
            }
        }
        if (on) {
            plot(x, y, v, width);
            ++touched_;
        }
        // Leaving before dashPos advances makes the joint count once: the next leg starts on this
        // same pixel at the same dash position.
        if (x == x1 && y == y1)
            break;
        ++dashPos;
        // Kept from before either change, so one step can move in both x and y.
        const int e2 = 2 * err;
        if (e2 > -ay) {
            err -= ay;
            x += sx;
        }
        if (e2 < ax) {
            err += ax;
            y += sy;
        }
    }
    if (!inside)
        dashPos += int(std::lround((1 - t1) * steps));
}

void TrackRaster::drawPolyline(int style, const QPoint* points, int count, const int* legs)
{
    if (style < 0 || style >= kMaxStyles || count < 2 || size_.isEmpty())
        return;
    int dashPos = 0;
    for (int i = 1; i < count; ++i)
        segment(style, points[i - 1], points[i], dashPos, legs ? legs[i] : 0);
}

void TrackRaster::composite(QPainter& canvas) const
{
    compositePart(canvas, QRect(0, 0, size_.width(), size_.height()), origin_);
}

void TrackRaster::compositePart(QPainter& canvas, QRect part, QPoint at, int fromLeg) const
{
    // Only the used area of the part is converted.
    const int x0 = std::max({0, minX_, part.left()}), y0 = std::max({0, minY_, part.top()});
    const int x1 = std::min({size_.width() - 1, maxX_, part.right()});
    const int y1 = std::min({size_.height() - 1, maxY_, part.bottom()});
    if (x1 < x0 || y1 < y0)
        return;
    std::array<QRgb, 8> colours{};
    for (int s = 0; s < kMaxStyles; ++s) {
        const QColor& c = pens_[size_t(s)].colour;
        colours[size_t(s) + 1] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), c.alpha()));
    }
    // In bands of rows: a picture of the whole used area (a dense track
    // laid over the pre-render's surroundings) would cost tens of MB for a
    // moment; a band costs at most about 1 MB, and each pixel is laid over
    // the same way.
    const int width = x1 - x0 + 1;
    const int band = std::clamp((1 << 18) / width, 1, y1 - y0 + 1);
    QImage img(width, band, QImage::Format_ARGB32_Premultiplied);
    const int w = size_.width();
    // The leg number sits above the three style bits, so one comparison selects legs whatever
    // their style: fromLeg 5 gives 40, leg 5 with style 0 is 41 and shows, leg 4 with style 6 is
    // 39 and does not.
    const quint32 from = quint32(std::max(0, fromLeg)) << 3;
    for (int top = y0; top <= y1; top += band) {
        const int rows = std::min(band, y1 - top + 1);
        for (int y = top; y < top + rows; ++y) {
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y - top));
            const size_t row = size_t(y) * size_t(w) + size_t(x0);
            if (indexed_) {
                const quint32* src = cells_.data() + row;
                for (int x = 0; x < width; ++x) {
                    const quint32 c = src[x];
                    dst[x] = c >= from ? colours[c & 7] : 0;
                }
            } else {
                const quint8* src = buf_.data() + row;
                for (int x = 0; x < width; ++x)
                    dst[x] = colours[src[x]];
            }
        }
        // The image is reused, so the source rectangle keeps a shorter last band from showing rows
        // of the band before.
        canvas.drawImage(at + QPoint(x0 - part.left(), top - part.top()), img, QRect(0, 0, width, rows));
    }
}

// Takes over only the box and the count; without it compositePart would leave out pixels that
// overlay adds beyond the old box.
void TrackRaster::uniteArea(const TrackRaster& later)
{
    minX_ = std::min(minX_, later.minX_);
    minY_ = std::min(minY_, later.minY_);
    maxX_ = std::max(maxX_, later.maxX_);
    maxY_ = std::max(maxY_, later.maxY_);
    touched_ += later.touched_;
}

// Plain pictures must be overlaid in drawing order, because a later non-empty pixel replaces the
// earlier one; in the indexed form the greater leg number wins in any order. Only the given rows
// are written, so calls for separate row ranges touch separate pixels.
void TrackRaster::overlay(const TrackRaster& later, int rowFrom, int rowTo)
{
    if (later.size_ != size_ || later.indexed_ != indexed_ || later.maxX_ < later.minX_)
        return;
    const int w = size_.width();
    const int y0 = std::max({rowFrom, later.minY_, 0}), y1 = std::min({rowTo - 1, later.maxY_, size_.height() - 1});
    const int x0 = std::max(later.minX_, 0), x1 = std::min(later.maxX_, w - 1);
    for (int y = y0; y <= y1; ++y) {
        const size_t row = size_t(y) * size_t(w);
        if (indexed_) {
            const quint32* src = later.cells_.data() + row;
            quint32* dst = cells_.data() + row;
            for (int x = x0; x <= x1; ++x)
                dst[x] = std::max(dst[x], src[x]);
        } else {
            const quint8* src = later.buf_.data() + row;
            quint8* dst = buf_.data() + row;
            for (int x = x0; x <= x1; ++x)
                if (src[x])
                    dst[x] = src[x];
        }
    }
}

}  // namespace corvane
