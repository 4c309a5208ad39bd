#pragma once
// A fast line rasteriser for dense tracks. When tens of thousands of legs
// are visible at once, pens are not worth their cost: each leg is written
// into a byte buffer the size of the canvas (the style of the last leg
// that touched a pixel wins, as the drawing order would have it), with its
// dash pattern and width, and the buffer is laid over the canvas in one
// picture. Lines are one pixel wide Bresenham lines clipped to the
// canvas, without antialiasing.
#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QVector>

#include <array>
#include <vector>

namespace corvane {

struct RasterPen {
    QColor colour;             // with its alpha
    int width = 1;             // pixels (0 counts as 1)
    QVector<int> dashPixels;   // on, off, on, off... pixels; empty: solid
};

class TrackRaster {
public:
    static constexpr int kMaxStyles = 8;

    // Starts a picture of `size`; every pixel empty.
    void begin(QSize size);
    void setPen(int style, const RasterPen& pen);

    // One polyline of a style; the dash pattern runs on across its legs.
    void drawPolyline(int style, const QPoint* points, int count);

    // Lays the picture over `canvas` at (0, 0).
    void composite(QPainter& canvas) const;

    int touchedPixels() const { return touched_; }

private:
    void plot(int x, int y, int style, int width);
    void line(QPoint a, QPoint b, int style, const RasterPen& pen, int& dashPos);

    QSize size_;
    std::vector<quint8> buf_;
    std::array<RasterPen, kMaxStyles> pens_;
    int minX_ = 0, minY_ = 0, maxX_ = -1, maxY_ = -1;
    int touched_ = 0;
};

// The dash pattern of a pen style in pixels for a pen of `width` (Qt's
// pattern in units of the width, at least one pixel each); empty for a
// solid line.
QVector<int> dashPixels(Qt::PenStyle style, int width);

}  // namespace corvane
