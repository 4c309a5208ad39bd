#pragma once
// The pictures of the waiting animation: a globe that turns a little from one
// picture to the next, drawn in code (200 by 163, transparent around the
// globe). The waiting window shows the first six.
#include <QPixmap>
#include <QVector>

namespace corvane {

inline constexpr int kBusyFrameWidth = 200;
inline constexpr int kBusyFrameHeight = 163;
inline constexpr int kBusyFrameCount = 6;

// Picture `index` (0 to kBusyFrameCount - 1; other values wrap round).
QPixmap busyGlobeFrame(int index);
// All kBusyFrameCount pictures, in order.
QVector<QPixmap> busyGlobeFrames();

}  // namespace corvane
