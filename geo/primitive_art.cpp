/*
 * Builds the point symbols, fill textures and hatch brushes from tables and a few painter calls.
 * Names, symbols and textures are each made as a whole set in a function-local static on the first
 * call, so the language builds them once even when several threads arrive together, and later
 * calls only read. Hatch brushes depend on two colours as well as a style, so they are made on
 * demand and each thread keeps its own. A fill value enters at fillBrush, which leads to a hatch,
 * plain paint, a texture or no brush.
 */
#include "geo/primitive_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <vector>

namespace corvane {
namespace {

const char16_t* const kPointNames[] = {
#include "geo/primitive_point_names.inc"
};
// makePointSymbol indexes the names by point type without a check, so a list of another length
// must stop the build.
static_assert(std::size(kPointNames) == kPointTypeCount);

const char16_t* const kTextureNames[] = {
#include "geo/primitive_texture_names.inc"
};
// Only the names are counted here. The two colour tables in makeTexture are sized by
// kTextureCount, so a colour left out there would compile and become zero, which is fully
// transparent.
static_assert(std::size(kTextureNames) == kTextureCount);

// Our own 8 x 8 hatch patterns, in the order of the hatch style numbers:
// horizontal, vertical, diagonals and crosses, the percentage greys, the
// light, dark, wide, narrow and dashed lines, confetti, zigzag, wave,
// bricks, weave, plaid, divot, dotted grid and diamond, shingle, trellis,
// sphere, small grid, checker boards and diamonds.
constexpr std::array<std::array<quint8, 8>, kHatchCount> kHatches = {{
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // 1 vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 2 forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 backward diagonal
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // 4 cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 5 diagonal cross
    {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 6 5 %
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // 7 10 %
    {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00},  // 8 20 %
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 9 25 %
    {0xAA, 0x00, 0x22, 0x00, 0xAA, 0x00, 0x22, 0x00},  // 10 30 %
    {0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x44, 0xAA, 0x00},  // 11 40 %
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // 12 50 %
    {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD},  // 13 60 %
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55},  // 14 70 %
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF},  // 15 75 %
    {0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF},  // 16 80 %
    {0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF},  // 17 90 %
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},  // 18 light downward diagonal
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // 19 light upward diagonal
    {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},  // 20 dark downward diagonal
    {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},  // 21 dark upward diagonal
    {0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83},  // 22 wide downward diagonal
    {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1},  // 23 wide upward diagonal
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},  // 24 light vertical
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 25 light horizontal
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},  // 26 narrow vertical
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},  // 27 narrow horizontal
    {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},  // 28 dark vertical
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 29 dark horizontal
    {0x88, 0x44, 0x22, 0x11, 0x00, 0x00, 0x00, 0x00},  // 30 dashed downward diagonal
    {0x11, 0x22, 0x44, 0x88, 0x00, 0x00, 0x00, 0x00},  // 31 dashed upward diagonal
    {0xF0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00},  // 32 dashed horizontal
    {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08},  // 33 dashed vertical
    {0x80, 0x04, 0x20, 0x01, 0x10, 0x02, 0x40, 0x08},  // 34 small confetti
    {0xC0, 0xC6, 0x06, 0x30, 0x31, 0x01, 0x18, 0x18},  // 35 large confetti
    {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18},  // 36 zigzag
    {0x00, 0x18, 0xA4, 0x03, 0x00, 0x18, 0xA4, 0x03},  // 37 wave
    {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81},  // 38 diagonal brick
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // 39 horizontal brick
    {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51},  // 40 weave
    {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0},  // 41 plaid
    {0x80, 0x40, 0x80, 0x00, 0x08, 0x04, 0x08, 0x00},  // 42 divot
    {0xAA, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00},  // 43 dotted grid
    {0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00},  // 44 dotted diamond
    {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01},  // 45 shingle
    {0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC},  // 46 trellis
    {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8},  // 47 sphere
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 48 small grid
    {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99},  // 49 small checker board
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // 50 large checker board
    {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80},  // 51 outlined diamond
    {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00},  // 52 solid diamond
}};

// Point symbols: a shape in a colour, with the name's first letter.
QImage makePointSymbol(int type)
{
    static const QColor colours[] = {
        QColor(0x1F, 0x5F, 0xBF), QColor(0xC0, 0x30, 0x30), QColor(0x20, 0x90, 0x40),
        QColor(0xD0, 0x80, 0x10), QColor(0x80, 0x30, 0xA0), QColor(0x10, 0x80, 0x90),
        QColor(0x60, 0x60, 0x60),
    };
    // symbolCorner in the drawing code subtracts 8 from the vertex to centre the symbol, so this
    // size and that offset must change together.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Colour and shape come from one number: the remainder by 7 picks the colour, the quotient the
    // shape. Type 100 gives colour 2 (100 % 7) and shape 4 (100 / 7 = 14, 14 % 5), a green square.
    // The pairs repeat after 35 types, and then only the letter can tell two symbols apart.
    const QColor c = colours[type % std::size(colours)];
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(c);
    switch ((type / int(std::size(colours))) % 5) {
    // The circle spans 1 to 15, so its one-pixel outline reaches from 0.5 to 15.5 and is not cut
    // by the picture's edge.
    case 0: p.drawEllipse(QRectF(1, 1, 14, 14)); break;
    case 1: p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3); break;
    case 2: p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(15.5, 8), QPointF(8, 15.5), QPointF(0.5, 8)})); break;
    case 3: p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(15.5, 15), QPointF(0.5, 15)})); break;
    default: p.drawRect(QRectF(1.5, 1.5, 13, 13)); break;
    }
    const QString name = QString::fromUtf16(kPointNames[type]);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The rectangle starts at row 2 and ends with the picture, which puts the letter's centre at y
    // = 9, one pixel below the middle. An empty name draws no letter.
    p.drawText(QRect(0, 2, 16, 14), Qt::AlignCenter, name.left(1));
    return img;
}

// Textures: small marks of a colour on a light ground, the kind of mark
// (grass, trees, dots, waves...) chosen by the texture.
QImage makeTexture(int j)
{
    static const QRgb grounds[kTextureCount] = {
        0xFFCFE8F0, 0xFFDDEFC8, 0xFFE8E8E0, 0xFFD0E8C0, 0xFFE0D8C8, 0xFFE0F0D0, 0xFFE8E0C8,
        0xFFE0F0C0, 0xFFE8F0E0, 0xFFC8E8D8, 0xFFE0F8D0, 0xFFD8E8C8, 0xFFE8F0C8, 0xFFD8F0C8,
        0xFFD8E8D0, 0xFFE0F0E8, 0xFFF8F0C0, 0xFFF0E8D0, 0xFFE0F0D0, 0xFFE8E0D8, 0xFFD0E0E8,
        0xFFE8F0D8, 0xFFE8F0F0, 0xFFF0E0F0, 0xFFE0E0D0,
    };
    static const QRgb marks[kTextureCount] = {
        0xFF207060, 0xFF408020, 0xFF505050, 0xFF306020, 0xFF705030, 0xFF309030, 0xFF806030,
        0xFF60A020, 0xFF708070, 0xFF207050, 0xFF50A030, 0xFF407030, 0xFF905020, 0xFF208030,
        0xFF508040, 0xFF4080A0, 0xFFB09040, 0xFF907050, 0xFF408030, 0xFF707070, 0xFF305080,
        0xFF506020, 0xFF608080, 0xFF803080, 0xFF604020,
    };
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // This overload stores the number as the raw pixel. That suits the premultiplied format only
    // because the grounds are opaque; one with a lower alpha would need qPremultiply first.
    img.fill(grounds[j]);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(marks[j]), 1));
    p.setBrush(QColor::fromRgba(marks[j]));
    // The 25 textures fall into five of each kind; texture 7, for example, has dots (7 % 5 = 2).
    // Textures of one kind differ only by their ground and mark colours.
    switch (j % 5) {
    case 0:  // tufts
        p.drawLine(QPointF(3, 7), QPointF(4, 3));
        p.drawLine(QPointF(5, 7), QPointF(4, 3));
        p.drawLine(QPointF(11, 15), QPointF(12, 11));
        p.drawLine(QPointF(13, 15), QPointF(12, 11));
        break;
    case 1:  // trees
        p.drawEllipse(QPointF(4, 4), 2.5, 2.5);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        break;
    case 2:  // dots
        // Rows 2, 7 and 12 are drawn. The even ones start at x = 3 and the odd one at x = 1, so
        // the middle row is shifted against its neighbours.
        for (int y = 2; y < 16; y += 5)
            for (int x = (y % 2) ? 1 : 3; x < 16; x += 5)
                p.drawPoint(x, y);
        break;
    case 3:  // waves
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse.
        p.drawArc(QRectF(1, 3, 7, 4), 0, 180 * 16);
        p.drawArc(QRectF(8, 11, 7, 4), 0, 180 * 16);
        break;
    default:  // crosses
        p.drawLine(QPointF(2, 4), QPointF(6, 4));
        p.drawLine(QPointF(4, 2), QPointF(4, 6));
        p.drawLine(QPointF(10, 12), QPointF(14, 12));
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
        break;
    }
    return img;
}

}  // namespace

const QStringList& pointTypeNames()
{
    static const QStringList names = [] {
        QStringList out;
        // A name of 5 characters gets 14 spaces. leftJustified does not cut by default, so a name
        // longer than kPointNameWidth keeps its full length.
        for (const char16_t* n : kPointNames)
            out << QString::fromUtf16(n).leftJustified(kPointNameWidth, QLatin1Char(' '));
        return out;
    }();
    return names;
}

const QStringList& textureNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const char16_t* n : kTextureNames)
            out << QString::fromUtf16(n);
        return out;
    }();
    return names;
}

QImage pointSymbol(int type)
{
    // The whole set is made before the type is looked at, so any call will do to prepare it.
    // ListLaying::collect relies on this: it calls pointSymbol(0) on its own thread before the
    // workers start, since making the symbols draws text.
    static const std::vector<QImage> symbols = [] {
        std::vector<QImage> out;
        for (int i = 0; i < kPointTypeCount; ++i)
            out.push_back(makePointSymbol(i));
        return out;
    }();
    // The test must come before the cast to size_t, which would turn -1 into a huge index.
    if (type < 0 || type >= kPointTypeCount)
        return QImage();
    return symbols[size_t(type)];
}

QImage fillTexture(int j)
{
    // As with the symbols, the first call makes all the textures, whichever one is asked for.
    static const std::vector<QImage> textures = [] {
        std::vector<QImage> out;
        for (int i = 0; i < kTextureCount; ++i)
            out.push_back(makeTexture(i));
        return out;
    }();
    if (j < 0 || j >= kTextureCount)
        return QImage();
    return textures[size_t(j)];
}

// The result is never null and points to eight bytes that live as long as the program, so callers
// may index rows 0 to 7 without a check and must not free it.
const quint8* hatchPattern(int i)
{
    static const std::array<quint8, 8> none{};
    if (i < 0 || i >= kHatchCount)
        return none.data();
    return kHatches[size_t(i)].data();
}

QBrush hatchBrush(int i, const QColor& foreground, const QColor& background)
{
    // The same few brushes come back on every redraw: kept per thread.
    struct Key {
        int style;
        QRgb fg;
        QRgb bg;
        // All three members take part in the comparison. Anything new that changes the cell's
        // pixels must join the key, or a brush made for other settings would be returned.
        bool operator==(const Key&) const = default;
    };
    struct Cached {
        Key key;
        QBrush brush;
    };
    // drawPolygonGeometry reaches this from several drawing threads at once; a cache for each
    // thread needs no lock.
    thread_local std::vector<Cached> cache;
    const Key key{i, foreground.rgba(), background.rgba()};
    for (const Cached& c : cache)
        if (c.key == key)
            return c.brush;
    // Both this 8-pixel cell and the 16-pixel textures repeat within 16 pixels.
    // drawPolygonGeometry depends on that when it shifts the brush by the view's origin modulo 16
    // to hold the pattern still on the world.
    QImage cell(8, 8, QImage::Format_ARGB32_Premultiplied);
    const quint8* rows = hatchPattern(i);
    const QRgb fg = foreground.rgba();
    const QRgb bg = background.rgba();
    // Bit 7 is the leftmost pixel, so a row of 0x88 sets x = 0 and x = 4. setPixel stores the
    // value as given, hence the premultiplying: half-transparent red 0x80FF0000 goes in as
    // 0x80800000. A style out of range has all-zero rows and gives a cell of background only.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cell.setPixel(x, y, qPremultiply((rows[y] & (0x80 >> x)) ? fg : bg));
    // The entry added first goes, however recently it was used, as a hit does not move it. This
    // bounds both the memory and the linear search at 256 entries.
    if (cache.size() >= 256)
        cache.erase(cache.begin());
    cache.push_back(Cached{key, QBrush(cell)});
    // Returned by value, so the caller's brush outlives a later removal from the cache.
    return cache.back().brush;
}

QBrush fillBrush(int fill, const QColor& contour, const QColor& paint)
{
    // The contour colour draws the hatch lines and the paint colour fills between them.
    if (fill >= 0 && fill < kHatchCount)
        return hatchBrush(fill, contour, paint);
    if (fill == kSolidFill)
        return QBrush(paint);
    // Fill 60 becomes texture 6. Textures bring their own colours, so contour and paint are
    // ignored here.
    if (fill >= kFirstTextureFill && fill <= kLastTextureFill)
        return QBrush(fillTexture(fill - kFirstTextureFill));
    // drawPolygonGeometry tests for this style and skips the fill, leaving only the outline.
    // Negative values end here too.
    return QBrush(Qt::NoBrush);
}

}  // namespace corvane
