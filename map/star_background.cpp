#include "map/star_background.h"

#include <QDateTime>

#include <cmath>

namespace corvane {

int starCount(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const double columns = std::nearbyint(width / 256.0);
    const double rows = std::nearbyint(height / 256.0);
    return int(columns * rows * 3);
}

void fill_stars(QImage& canvas, int width, int height, QRandomGenerator& random)
{
    const int n = starCount(width, height);
    const QRgb white = qRgb(255, 255, 255);
    for (int k = 0; k < n; ++k) {
        const int x = int(random.bounded(width));
        const int y = int(random.bounded(height));
        if (x < canvas.width() && y < canvas.height())
            canvas.setPixel(x, y, white);
    }
}

void fill_stars(QImage& canvas, int width, int height)
{
    QRandomGenerator random{quint32(QDateTime::currentMSecsSinceEpoch())};
    fill_stars(canvas, width, height, random);
}

}  // namespace corvane
