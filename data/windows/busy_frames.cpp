#include "data/windows/busy_frames.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kMeridians = 6;  // every 30 degrees of longitude, seen half at a time
}  // namespace

QPixmap busyGlobeFrame(int index)
{
    index = ((index % kBusyFrameCount) + kBusyFrameCount) % kBusyFrameCount;
    QPixmap picture(kBusyFrameWidth, kBusyFrameHeight);
    picture.fill(Qt::transparent);

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 60.0;
    const QPointF c(kBusyFrameWidth / 2.0, 66.0);
    const QRectF disc(c.x() - r, c.y() - r, 2 * r, 2 * r);

    QRadialGradient sea(c - QPointF(r / 3, r / 3), r * 1.4);
    sea.setColorAt(0.0, QColor(120, 190, 255));
    sea.setColorAt(1.0, QColor(20, 70, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(disc);

    QPainterPath clip;
    clip.addEllipse(disc);
    p.setClipPath(clip);

    // Parallels stay; meridians move by a sixth of their spacing per picture,
    // so six pictures make one step of the grid and the turn looks endless.
    QPen grid(QColor(230, 245, 255, 200), 1.5);
    p.setPen(grid);
    p.setBrush(Qt::NoBrush);
    for (int k = -2; k <= 2; ++k) {
        const double y = c.y() + r * std::sin(k * kPi / 6.0);
        const double half = r * std::cos(k * kPi / 6.0);
        p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
    }
    const double step = kPi / kMeridians;
    const double shift = step * index / kBusyFrameCount;
    for (int m = 0; m < kMeridians; ++m) {
        const double lon = -kPi / 2 + shift + m * step;  // -90..+90 degrees face the viewer
        const double w = r * std::sin(lon);
        p.drawEllipse(QRectF(c.x() - std::abs(w), c.y() - r, 2 * std::abs(w), 2 * r));
    }

    p.setClipping(false);
    p.setPen(QPen(QColor(10, 40, 100), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    return picture;
}

QVector<QPixmap> busyGlobeFrames()
{
    QVector<QPixmap> frames;
    frames.reserve(kBusyFrameCount);
    for (int i = 0; i < kBusyFrameCount; ++i)
        frames << busyGlobeFrame(i);
    return frames;
}

}  // namespace corvane
