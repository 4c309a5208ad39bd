#pragma once
// The background of the map outside the world and under missing cells:
// black with a sprinkle of white "stars".
#include <QImage>
#include <QRandomGenerator>
#include <QRect>

namespace corvane {

// Sets Round(width/256) * Round(height/256) * 3 random pixels of the image
// to white: x uniform in 0..width-1, y in 0..height-1 (pixels outside the
// image are skipped). The overload without a generator seeds one from the
// clock.
void fill_stars(QImage& canvas, int width, int height, QRandomGenerator& random);
void fill_stars(QImage& canvas, int width, int height);

// Fills a 32-bit picture black except inside `kept` (what the caller paints
// whole afterwards), which is left as it is.
void fill_black_outside(QImage& canvas, const QRect& kept);

// The number of stars fill_stars sets for a picture of that size.
int starCount(int width, int height);

}  // namespace corvane
