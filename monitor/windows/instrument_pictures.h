#pragma once
// Our own small pictures of the instruments panel, drawn once on first
// use: the ten 12 x 12 digits in white and in black (`pngDigitalWhite`,
// `pngDigitalBlack`), the odometer's background (74 x 14) and the GLONASS
// and GPS symbols (picture 0 unlit, 1 lit, 30 x 16).
#include <QImage>

namespace corvane {

const QImage& odometerDigit(int digit, bool white);  // 0..9
const QImage& odometerBackground();
const QImage& glonassSymbol(bool lit);
const QImage& gpsSymbol(bool lit);

}  // namespace corvane
