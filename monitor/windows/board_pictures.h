#pragma once
// The status board's pictures, drawn once on first use: the cell
// backgrounds (pngEmpty, five of 39 x 39) and the small pictures
// (pngObjects, 31 of 16 x 16), with the roles the board gives them.
#include <QImage>

namespace corvane {

const QImage& boardBackground(int index);  // 0..4
const QImage& boardPicture(int index);     // 0..30

}  // namespace corvane
