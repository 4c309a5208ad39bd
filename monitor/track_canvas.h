#pragma once
// Where the track layers meet their canvas: a world pixel made a screen
// coordinate a painter takes, and the part of the canvas a painter reaches.
// Plain functions of their arguments; the layers call them on the main
// thread, where they paint.
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>

namespace corvane {

// Screen coordinates are kept within this range before they reach a
// painter (legs longer than 100000 pixels are not drawn anyway).
inline constexpr qint64 kCoordLimit = 1 << 28;

inline int toScreen(qint64 world, qint64 origin)
{
    return int(std::clamp(world - origin, -kCoordLimit, kCoordLimit));
}

// The part of the canvas the painter can reach, in its own coordinates;
// empty when the painter is transformed beyond a translation.
inline QRect reachableRect(const QPainter& canvas, bool* translatedOnly)
{
    const QPaintDevice* dev = canvas.device();
    QRect r = dev ? QRect(0, 0, dev->width(), dev->height()) : QRect(0, 0, 1 << 16, 1 << 16);
    const QTransform t = canvas.worldTransform();
    *translatedOnly = t.type() <= QTransform::TxTranslate;
    r = t.inverted().mapRect(r);
    if (canvas.hasClipping())
        r = r.intersected(canvas.clipBoundingRect().toAlignedRect());
    return r;
}

}  // namespace corvane
