#pragma once
// A fast line rasteriser for dense tracks. When tens of thousands of legs
// are visible at once, pens are not worth their cost: each leg is written
// into a buffer the size of the picture with its dash pattern and width,
// and the buffer is laid over the canvas in one picture. Lines are one
// pixel wide Bresenham lines clipped to the picture, without antialiasing.
//
// A pixel keeps the leg drawn last over it (legs are drawn newest to
// oldest, so the oldest leg wins, as with pens). In the indexed form a
// pixel also keeps that leg's number, and the picture can be shown for any
// "drawn from leg s on": a pixel shows when its leg is s or older — the
// oldest leg over a pixel is drawn whenever any leg over it is — so one
// picture serves every position of the player.
#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace corvane {

struct RasterPen {
    QColor colour;             // with its alpha
    int width = 1;             // pixels (0 counts as 1)
    QVector<int> dashPixels;   // on, off, on, off... pixels; empty: solid
};

class TrackRaster {
public:
    static constexpr int kMaxStyles = 7;

    // Starts a picture of `size`; every pixel empty. Points given to the
    // drawing calls are screen points; `origin` is the screen point of the
    // picture's top-left corner. `indexed`: pixels keep their leg numbers.
    void begin(QSize size, QPoint origin = QPoint(), bool indexed = false);
    QPoint origin() const { return origin_; }
    QSize size() const { return size_; }
    bool isEmpty() const { return size_.isEmpty(); }
    void setPen(int style, const RasterPen& pen);

    // One polyline of a style; the dash pattern runs on across its legs.
    // legs[k]: the number of the leg that ends at points[k] (indexed form).
    void drawPolyline(int style, const QPoint* points, int count, const int* legs = nullptr);
    // One leg of a polyline; dashPos carries the dash pattern's position
    // from leg to leg (start a polyline with 0).
    void segment(int style, QPoint a, QPoint b, int& dashPos, int leg = 0);

    // Lays the picture over `canvas` at its origin.
    void composite(QPainter& canvas) const;
    // Lays the rectangle `part` of the picture over `canvas` with its
    // top-left corner at `at`; indexed: only pixels of legs >= fromLeg.
    void compositePart(QPainter& canvas, QRect part, QPoint at, int fromLeg = 0) const;

    // Lays what `later` (a picture of the same size, origin and form) has
    // drawn over this picture, rows from..to-1; uniteArea first.
    void overlay(const TrackRaster& later, int rowFrom, int rowTo);
    void uniteArea(const TrackRaster& later);

    int touchedPixels() const { return touched_; }

private:
    void put(size_t at, quint32 value)
    {
        if (indexed_) {
            if (value > cells_[at])
                cells_[at] = value;
        } else {
            buf_[at] = quint8(value);
        }
    }
    quint32 value(int style, int leg) const
    {
        return indexed_ ? (quint32(leg) << 3) | quint32(style + 1) : quint32(style + 1);
    }
    void plot(int x, int y, quint32 v, int width);
    void line(QPoint a, QPoint b, quint32 v, const RasterPen& pen, int& dashPos);

    QSize size_;
    QPoint origin_;
    bool indexed_ = false;
    std::vector<quint8> buf_;     // style + 1, 0 empty
    std::vector<quint32> cells_;  // indexed: leg << 3 | style + 1, 0 empty
    std::array<RasterPen, kMaxStyles> pens_;
    int minX_ = 0, minY_ = 0, maxX_ = -1, maxY_ = -1;
    int touched_ = 0;
};

inline void TrackRaster::segment(int style, QPoint a, QPoint b, int& dashPos, int leg)
{
    const RasterPen& pen = pens_[size_t(style)];
    const int w = size_.width();
    const int h = size_.height();
    a -= origin_;
    b -= origin_;
    const quint32 v = value(style, leg);
    const int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
    if (!pen.dashPixels.isEmpty() || pen.width > 1 || unsigned(x0) >= unsigned(w) || unsigned(x1) >= unsigned(w)
        || unsigned(y0) >= unsigned(h) || unsigned(y1) >= unsigned(h)) {
        line(a, b, v, pen, dashPos);
        return;
    }
    // A solid one-pixel leg inside the picture goes straight into the
    // buffer; the used area grows by its end points.
    minX_ = std::min(minX_, std::min(x0, x1));
    maxX_ = std::max(maxX_, std::max(x0, x1));
    minY_ = std::min(minY_, std::min(y0, y1));
    maxY_ = std::max(maxY_, std::max(y0, y1));
    const qint64 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? w : -w;
    const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    int err = ax - ay;
    size_t at = size_t(y0) * size_t(w) + size_t(x0);
    const size_t end = size_t(y1) * size_t(w) + size_t(x1);
    for (;;) {
        put(at, v);
        if (at == end)
            break;
        const int e2 = 2 * err;
        if (e2 > -ay) {
            err -= ay;
            at += size_t(sx);
        }
        if (e2 < ax) {
            err += ax;
            at += size_t(sy);
        }
    }
    const int steps = std::max(ax, ay);
    touched_ += steps + 1;
    dashPos += steps;
}

// The dash pattern of a pen style in pixels for a pen of `width` (Qt's
// pattern in units of the width, at least one pixel each); empty for a
// solid line.
QVector<int> dashPixels(Qt::PenStyle style, int width);
// The same for a dash pattern in pen widths (empty: solid).
QVector<int> dashPixels(const QList<qreal>& pattern, int width);

}  // namespace corvane
