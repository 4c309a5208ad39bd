// Laying a track raster over a canvas: a raster far taller than one band
// of rows (the conversion goes a band at a time) must land pixel for pixel
// where its lines are, for the whole raster and for a part placed
// elsewhere, in the plain and the indexed form.
#include "monitor/track_raster.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace corvane {
namespace CORVANE_TU {

TEST(TrackRaster, LaidOverInBandsEveryPixelLandsWhereItsLineIs)
{
    // 900 rows of 1000 used columns: several bands.
    const QSize size(1200, 900);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    constexpr int kVerticalLeg = 5;
    constexpr int kDiagonalLeg = 9;
    // The raster's own lines: x = 100 all the way down (red, leg 5) and
    // the diagonal from (200, 0) to (1099, 899) (blue, leg 9).
    const auto lineAt = [&](int x, int y, int fromLeg) -> std::optional<QRgb> {
        if (x == 100 && kVerticalLeg >= fromLeg)
            return red;
        if (x == 200 + y && kDiagonalLeg >= fromLeg)
            return blue;
        return std::nullopt;
    };
    struct Case {
        const char* what;
        bool indexed;
        QRect part;
        QPoint at;
        int fromLeg;
        QSize canvas;
    };
    const Case cases[] = {
        {"plain, whole", false, QRect(QPoint(0, 0), size), QPoint(0, 0), 0, size},
        {"indexed, whole", true, QRect(QPoint(0, 0), size), QPoint(0, 0), 0, size},
        {"plain, a part placed elsewhere", false, QRect(50, 250, 1000, 520), QPoint(10, 20), 0, QSize(1100, 600)},
        {"indexed, a part from leg 6 on", true, QRect(50, 250, 1000, 520), QPoint(10, 20), 6, QSize(1100, 600)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TrackRaster raster;
        raster.begin(size, QPoint(0, 0), k.indexed);
        raster.setPen(0, {QColor(red), 1, {}});
        raster.setPen(1, {QColor(blue), 1, {}});
        int dash = 0;
        raster.segment(0, QPoint(100, 0), QPoint(100, 899), dash, kVerticalLeg);
        dash = 0;
        raster.segment(1, QPoint(200, 0), QPoint(1099, 899), dash, kDiagonalLeg);

        QImage canvas(k.canvas, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(white);
        {
            QPainter p(&canvas);
            if (k.part == QRect(QPoint(0, 0), size) && k.fromLeg == 0)
                raster.composite(p);
            else
                raster.compositePart(p, k.part, k.at, k.fromLeg);
        }
        int wrong = 0;
        int coloured = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QPoint r = QPoint(x, y) - k.at + k.part.topLeft();
                const std::optional<QRgb> line = k.part.contains(r) ? lineAt(r.x(), r.y(), k.fromLeg) : std::nullopt;
                const QRgb expected = line.value_or(white);
                coloured += line ? 1 : 0;
                if (canvas.pixel(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " (raster " << r.x() << "," << r.y() << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(coloured, 500) << "the lines cross the canvas";
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane
