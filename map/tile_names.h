#pragma once
// Names of tiles: the quadtree key, the x/y name, and the numeric quadkeys
// of the Virtual Earth and multimap addresses. x and y are tile columns and
// rows, z the zoom level (1..24); tilesPerSide[z] tiles make one side.
#include <QString>

namespace corvane {

// Quadtree key of z letters: "t" and then, per level from the top, "q"
// north-west, "r" north-east, "t" south-west, "s" south-east. A column
// outside 0..W-1 is wrapped around the world; the row is taken as it is.
QString GetBlockName(int x, int y, int z);

// "x" + column + "y" + row, e.g. x1234y567. Carries no zoom level.
QString GetBlockNameYandex(int x, int y);

// Bing quadkey: z - 1 digits from the top level, 0 north-west, 1 north-east,
// 2 south-west, 3 south-east; empty at zoom 1.
QString bingQuadKey(int x, int y, int z);

// The Bing quadkey with a "/" before its 7th, 13th, 19th ... digit.
QString multimapQuadKey(int x, int y, int z);

}  // namespace corvane
