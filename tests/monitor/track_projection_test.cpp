// The track's pixels are projected in parallel and scaled per zoom; they
// must be the pixels of the serial projection point by point, bit for bit.
#include "map/projection.h"
#include "monitor/track_drawing.h"
#include "shell/settings.h"
#include "tests/monitor/track_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane {
namespace CORVANE_TU {

TEST(TrackProjection, ParallelPixelsAreTheSerialProjectionBitForBit)
{
    constexpr int kPoints = 100000;  // enough for the layer to use its threads
    std::mt19937_64 rng(55);
    std::uniform_real_distribution<double> lat(-85.0, 85.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::vector<test::PointSpec> specs(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        specs[size_t(i)].sec = kPoints - i;  // newest first: the copies keep this order
        specs[size_t(i)].lat = lat(rng);
        specs[size_t(i)].lon = lon(rng);
    }
    Settings settings;
    Selection sel;
    sel.trackPoints = test::makePoints(specs);
    sel.objectIndex = 0;
    sel.changed();
    TrackLayer layer(sel, settings);
    ASSERT_EQ(layer.copyCount(), kPoints);

    struct Case {
        int base;
        int zoom;
    };
    std::vector<Case> cases;
    for (int z = kMinZoom; z <= kMaxZoom; ++z)
        cases.push_back({1, z});
    for (int z : {1, 9, 13, 17, 23, 24, 12})
        cases.push_back({6, z});
    cases.push_back({1, 12});  // back to the first base map
    for (const Case& c : cases) {
        const std::vector<PixelPt>& px = layer.pixelsAt(c.zoom, c.base);
        ASSERT_EQ(px.size(), size_t(kPoints));
        int differ = 0;
        size_t first = 0;
        for (size_t i = 0; i < px.size(); ++i) {
            WorldPixel w;
            calc_xy(specs[i].lon, specs[i].lat, c.zoom, c.base, w);
            if (px[i].x != clampToInt32(w.x) || px[i].y != clampToInt32(w.y)) {
                if (differ++ == 0)
                    first = i;
            }
        }
        EXPECT_EQ(differ, 0) << "base " << c.base << " zoom " << c.zoom << ", first at point " << first;
    }
}

}  // namespace
}  // namespace corvane
