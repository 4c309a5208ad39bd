#pragma once
// The pictures of the graphic primitives, all drawn by the program itself:
// the 215 point symbols (16 x 16, index = point type), the 25 fill textures
// (16 x 16, index = fill value - 54) and the 53 two-colour hatch patterns
// (8 x 8 cells, fill values 0..52), with the names the dialogs list. The
// pictures are made once and shared; safe on any thread after the first use.
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace corvane {

inline constexpr int kPointTypeCount = 215;
inline constexpr int kTextureCount = 25;
inline constexpr int kHatchCount = 53;
inline constexpr int kSolidFill = 53;
inline constexpr int kFirstTextureFill = 54;
inline constexpr int kLastTextureFill = kFirstTextureFill + kTextureCount - 1;  // 78
// The width a point type's name is padded to with spaces.
inline constexpr int kPointNameWidth = 19;

// The point type names, padded to kPointNameWidth, in index order.
const QStringList& pointTypeNames();
// The texture names (fill values 54..78), in order.
const QStringList& textureNames();

// The symbol of a point type; null outside 0..214.
QImage pointSymbol(int type);
// The texture j (0..24); null outside.
QImage fillTexture(int j);
// The 8 x 8 pattern of hatch style i (0..52): bit set = foreground; rows
// from the top, bit 7 the leftmost pixel. Zeros outside.
const quint8* hatchPattern(int i);
// A tiled brush of hatch style i: foreground where the pattern is set,
// background elsewhere.
QBrush hatchBrush(int i, const QColor& foreground, const QColor& background);

// The brush a fill value gives: 0..52 a hatch of contour on paint colour,
// 53 solid paint, 54..78 a texture; Qt::NoBrush for anything else.
QBrush fillBrush(int fill, const QColor& contour, const QColor& paint);

}  // namespace corvane
