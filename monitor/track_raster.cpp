#include "monitor/track_raster.h"

#include <QImage>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane {

QVector<int> dashPixels(Qt::PenStyle style, int width)
{
    if (style == Qt::SolidLine || style == Qt::NoPen || style == Qt::CustomDashLine)
        return {};
    QPen pen(style);
    const QList<qreal> pattern = pen.dashPattern();
    const int w = std::max(1, width);
    QVector<int> px;
    for (qreal v : pattern)
        px.push_back(std::max(1, int(std::lround(v * w))));
    return px;
}

void TrackRaster::begin(QSize size)
{
    size_ = size;
    buf_.assign(size_t(std::max(0, size.width())) * size_t(std::max(0, size.height())), 0);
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

void TrackRaster::plot(int x, int y, int style, int width)
{
    const int w = size_.width();
    const int h = size_.height();
    const quint8 v = quint8(style + 1);
    if (width <= 1) {
        buf_[size_t(y) * size_t(w) + size_t(x)] = v;
        return;
    }
    const int x0 = std::max(0, x - width / 2), x1 = std::min(w - 1, x - width / 2 + width - 1);
    const int y0 = std::max(0, y - width / 2), y1 = std::min(h - 1, y - width / 2 + width - 1);
    for (int yy = y0; yy <= y1; ++yy) {
        quint8* row = buf_.data() + size_t(yy) * size_t(w);
        for (int xx = x0; xx <= x1; ++xx)
            row[xx] = v;
    }
}

void TrackRaster::line(QPoint a, QPoint b, int style, const RasterPen& pen, int& dashPos)
{
    const int w = size_.width();
    const int h = size_.height();
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    // Clip to the picture (Liang-Barsky on the parameter of the segment).
    double t0 = 0, t1 = 1;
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
    int x0 = int(std::lround(a.x() + t0 * dx)), y0 = int(std::lround(a.y() + t0 * dy));
    int x1 = int(std::lround(a.x() + t1 * dx)), y1 = int(std::lround(a.y() + t1 * dy));
    x0 = std::clamp(x0, 0, w - 1);
    x1 = std::clamp(x1, 0, w - 1);
    y0 = std::clamp(y0, 0, h - 1);
    y1 = std::clamp(y1, 0, h - 1);
    dashPos += int(std::lround(t0 * steps));

    const int width = std::max(1, pen.width);
    minX_ = std::min({minX_, x0 - width, x1 - width});
    maxX_ = std::max({maxX_, x0 + width, x1 + width});
    minY_ = std::min({minY_, y0 - width, y1 - width});
    maxY_ = std::max({maxY_, y0 + width, y1 + width});

    int period = 0;
    for (int v : pen.dashPixels)
        period += v;

    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    int err = ax - ay;
    int x = x0, y = y0;
    for (;;) {
        bool on = true;
        if (period > 0) {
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
            plot(x, y, style, width);
            ++touched_;
        }
        if (x == x1 && y == y1)
            break;
        ++dashPos;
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
    dashPos += int(std::lround((1 - t1) * steps));
}

void TrackRaster::drawPolyline(int style, const QPoint* points, int count)
{
    if (style < 0 || style >= kMaxStyles || count < 2 || size_.isEmpty())
        return;
    const RasterPen& pen = pens_[size_t(style)];
    int dashPos = 0;
    for (int i = 1; i < count; ++i)
        line(points[i - 1], points[i], style, pen, dashPos);
}

void TrackRaster::composite(QPainter& canvas) const
{
    const int x0 = std::max(0, minX_), y0 = std::max(0, minY_);
    const int x1 = std::min(size_.width() - 1, maxX_), y1 = std::min(size_.height() - 1, maxY_);
    if (x1 < x0 || y1 < y0)
        return;
    std::array<QRgb, kMaxStyles + 1> colours{};
    for (int s = 0; s < kMaxStyles; ++s) {
        const QColor& c = pens_[size_t(s)].colour;
        colours[size_t(s) + 1] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), c.alpha()));
    }
    QImage img(x1 - x0 + 1, y1 - y0 + 1, QImage::Format_ARGB32_Premultiplied);
    const int w = size_.width();
    for (int y = y0; y <= y1; ++y) {
        const quint8* src = buf_.data() + size_t(y) * size_t(w) + size_t(x0);
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y - y0));
        for (int x = 0; x <= x1 - x0; ++x)
            dst[x] = colours[src[x]];
    }
    canvas.drawImage(QPoint(x0, y0), img);
}

}  // namespace corvane
