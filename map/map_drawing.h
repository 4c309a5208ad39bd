#pragma once
// Small drawing operations around the map view: the tile label writer, the
// tile placeholder, the dash-style mapper and the off-screen picture
// allocator. All of them draw into images and are safe on any thread.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPen>
#include <QString>
#include <QtGlobal>

class QPainter;

namespace corvane {

// Tile size in pixels.
inline constexpr int kTileSize = 256;

// The colours of the map view, as 0x00BBGGRR values.
inline constexpr quint32 kPlaceholderLightBgr = 0xECC3A2;  // also the off-screen picture's fill
inline constexpr quint32 kPlaceholderDarkBgr = 0x7D3D14;
inline constexpr quint32 kTileLabelBgr = 0x57280C;  // label outline and placeholder pen

// A 0x00BBGGRR value as an opaque colour (red in the low byte).
QColor colourFromBgr(quint32 bgr);

// Label placement of put_text.
enum class TextMode {
    Centred = 1,  // centred in the 256 x 256 square at (x, y), with the tile frame
    Corner = 2,   // five pixels in from (x, y), with the tile frame
    Plain = 3,    // at (x, y), no frame
};

// Writes a tile label: bold, small, dark outline (four shifted copies) and
// white text; modes Centred and Corner also draw the frame (x, y)-(x + 255,
// y + 255) with the painter's pen and no fill.
void put_text(QPainter& canvas, const QString& text, TextMode mode, int x, int y);
inline void put_text(QPainter& canvas, const QString& text, int mode, int x, int y)
{
    put_text(canvas, text, static_cast<TextMode>(mode), x, y);
}

// The placeholder of a tile nothing is cached for: a vertical light - dark -
// light gradient inside a one-pixel frame of the label colour, with the
// tile's quadtree key written in the middle. Drawn with its top-left corner
// at (x, y).
void drawTilePlaceholder(QPainter& canvas, int x, int y, const QString& key);

// The stored line-dash codes 0..4 mapped to solid, dash, dot, dash-dot and
// dash-dot-dot; 5, 6 and 7 (long dash, long dash dot, long dash dot dot)
// are custom patterns (dashPattern); any other code draws solid.
Qt::PenStyle calc_dash(quint8 code);

// The pen styles the settings offer (codes 0..7).
inline constexpr int kPenStyleCount = 8;

// The dash pattern of a code in pen widths (on, off, ...): Qt's own for
// codes 1..4, the long-dash patterns for 5..7, empty (solid) otherwise.
QList<qreal> dashPattern(quint8 code);

// The code's style given to a pen (with the custom pattern for 5..7).
void setDash(QPen& pen, quint8 code);

// Gives `bitmap` a 32-bit pixel store of the given size (its content is
// undefined until filled). False, with a null bitmap, when the pixels
// cannot be had ("No enough memory") or the size is not positive.
bool SetBigBitmapSize(QImage& bitmap, int width, int height);

}  // namespace corvane
