#pragma once
// The car picture of the track player turned to the direction of a segment:
// a 48 x 48 picture whose every pixel takes the nearest source pixel of the
// rotation (banker's rounding), white standing for transparent.
#include <QImage>

namespace corvane {

inline constexpr int kPlayerSpriteSize = 48;

// The picture turned by rho := pi - theta, theta being the segment's
// direction angle ArcTan2(from.y - to.y, from.x - to.x); white where no
// source pixel falls (RGB32).
QImage turnedCarPicture(const QImage& source, double theta);

// The picture with its white pixels transparent, ready to draw (ARGB32).
QImage spriteWithTransparentWhite(const QImage& turned);

}  // namespace corvane
