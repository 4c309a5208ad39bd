/*
 * Names a tile by halving the world once per level. Each step picks the quarter that holds the
 * tile, adds one letter or digit, and makes column and row relative to that quarter.
 * multimapQuadKey only regroups the digits of bingQuadKey.
 */
#include "map/tile_names.h"

#include "map/projection.h"

namespace corvane {

namespace {

qint64 tilesAt(int z)
{
    if (z < 1)
        return 1;
    if (z > 25)
        z = 25;
    return tilesPerSide[z];
}

}  // namespace

QString GetBlockName(int x, int y, int z)
{
    const qint64 w = tilesAt(z);
    qint64 cx = x;
    qint64 cy = y;
    // The remainder of a negative column is negative in C++, hence the added w: with w = 4, column
    // -1 becomes 3.
    if (cx < 0 || cx > w - 1) {
        cx %= w;
        if (cx < 0)
            cx += w;
    }
    QString key = QStringLiteral("t");
    key.reserve(z > 0 ? z : 1);
    // c is half the side of the current square. With w = 4 at zoom 3, x = 2, y = 1 gives r, then
    // t: "trt".
    qint64 c = w / 2;
    for (int level = 1; level < z; ++level, c /= 2) {
        if (cy < c) {
            if (cx < c) {
                key += QLatin1Char('q');
            } else {
                key += QLatin1Char('r');
                cx -= c;
            }
        } else {
            if (cx < c) {
                key += QLatin1Char('t');
            } else {
                key += QLatin1Char('s');
                cx -= c;
            }
            cy -= c;
        }
    }
    return key;
}

QString GetBlockNameYandex(int x, int y)
{
    return QLatin1Char('x') + QString::number(x) + QLatin1Char('y') + QString::number(y);
}

QString bingQuadKey(int x, int y, int z)
{
    QString key;
    qint64 cx = x;
    qint64 cy = y;
    // The same tile, x = 2, y = 1 with four tiles a side, gives "12".
    qint64 c = tilesAt(z) / 2;
    for (int level = 1; level < z; ++level, c /= 2) {
        int digit = 0;
        if (cx >= c) {
            digit += 1;
            cx -= c;
        }
        if (cy >= c) {
            digit += 2;
            cy -= c;
        }
        key += QLatin1Char(char('0' + digit));
    }
    return key;
}

QString multimapQuadKey(int x, int y, int z)
{
    const QString digits = bingQuadKey(x, y, z);
    QString key;
    // A 14-digit key is cut 6/6/2; i > 0 keeps a slash off the front.
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 6 == 0)
            key += QLatin1Char('/');
        key += digits[i];
    }
    return key;
}

}  // namespace corvane
