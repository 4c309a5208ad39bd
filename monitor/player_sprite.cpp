/*
 * Turns a car picture about its centre and then makes its white background transparent. The two
 * steps go in that order: turnedCarPicture yields an opaque image with white as background, and
 * spriteWithTransparentWhite clears that white.
 */
#include "monitor/player_sprite.h"

#include "shell/numtext.h"

#include <cmath>
#include <numbers>

namespace corvane {

QImage turnedCarPicture(const QImage& source, double theta)
{
    QImage out(kPlayerSpriteSize, kPlayerSpriteSize, QImage::Format_RGB32);
    out.fill(Qt::white);
    if (source.isNull())
        return out;
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    const int cx = src.width() / 2;
    const int cy = src.height() / 2;
    // A theta of pi gives rho 0, which copies the picture unturned.
    const double rho = std::numbers::pi - theta;
    // The loop goes over target pixels and looks up the source of each, so the turned picture has
    // no holes.
    for (int y = 0; y < kPlayerSpriteSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < kPlayerSpriteSize; ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx) + rho;
            const qint64 sx = Round(std::cos(a) * r + cx);
            const qint64 sy = Round(std::sin(a) * r + cy);
            // Corners turned in from outside the source, or from beyond 48 pixels of a larger one,
            // keep the white fill.
            if (sx < 0 || sy < 0 || sx >= kPlayerSpriteSize || sy >= kPlayerSpriteSize || sx >= src.width()
                || sy >= src.height())
                continue;
            const QRgb s = src.pixel(int(sx), int(sy));
            // A transparent source pixel is the background: white.
            line[x] = qAlpha(s) < 128 ? qRgb(255, 255, 255) : (s | 0xFF000000u);
        }
    }
    return out;
}

QImage spriteWithTransparentWhite(const QImage& turned)
{
    QImage out = turned.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Pure white inside the car would be cleared too; a near-white such as F0F0F0 stays.
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
    }
    return out;
}

}  // namespace corvane
