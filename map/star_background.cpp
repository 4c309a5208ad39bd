/*
 * Paints the black background and its random white pixels. The two steps are independent, but
 * blackening after the stars would wipe those outside the kept rectangle.
 */
#include "map/star_background.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace corvane {

int starCount(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Halves round to the even number in the default rounding mode: 640 x 600 gives 2.5 -> 2 and
    // 2.34 -> 2, so 12 stars.
    const double columns = std::nearbyint(width / 256.0);
    const double rows = std::nearbyint(height / 256.0);
    return int(columns * rows * 3);
}

void fill_stars(QImage& canvas, int width, int height, QRandomGenerator& random)
{
    const int n = starCount(width, height);
    const QRgb white = qRgb(255, 255, 255);
    for (int k = 0; k < n; ++k) {
        // bounded() needs a positive limit; for an empty size starCount is 0 and this is not
        // reached.
        const int x = int(random.bounded(width));
        const int y = int(random.bounded(height));
        if (x < canvas.width() && y < canvas.height())
            canvas.setPixel(x, y, white);
    }
}

void fill_black_outside(QImage& canvas, const QRect& kept)
{
    const QRect inner = kept & canvas.rect();
    // The row code below writes 32-bit pixels, so other depths are blackened whole, `kept`
    // included.
    if (inner.isEmpty() || canvas.depth() != 32) {
        canvas.fill(Qt::black);
        return;
    }
    const QRgb black = qRgb(0, 0, 0);
    const int width = canvas.width();
    for (int y = 0; y < canvas.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        if (y < inner.top() || y > inner.bottom()) {
            std::fill_n(line, width, black);
            continue;
        }
        std::fill(line, line + inner.left(), black);
        // QRect::right() is the last column inside, hence the + 1.
        std::fill(line + inner.right() + 1, line + width, black);
    }
}

void fill_stars(QImage& canvas, int width, int height)
{
    QRandomGenerator random{quint32(QDateTime::currentMSecsSinceEpoch())};
    fill_stars(canvas, width, height, random);
}

}  // namespace corvane
