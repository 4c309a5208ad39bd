// Stops and parkings in the selection and their marks on the map.
#include "analysis/stops.h"
#include "map/map_layers.h"
#include "map/projection.h"
#include "monitor/selection_run.h"
#include "monitor/track_drawing.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "tests/support/fake_track_layer_host.h"
#include "tests/support/schema_fixture.h"

#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Checks how standstills reach the selection and the map. The first test stores positions in a
// database, runs the whole selection over them and looks for the parkings both as point marks and
// as pseudo-points among the track points. The second builds a selection by hand, draws the layers
// into an image and looks for coloured pixels where the marks belong, with and without a player
// position. Times in both are day numbers: a date plus minutes over 1440.
double hm(int h, int m)
{
    return EncodeDate(2024, 3, 5) + (h * 60 + m) / 1440.0;
}

class StopsSelection : public test::SchemaDatabaseTest {};

TEST_F(StopsSelection, PseudoPointsJoinTheSelectionAndTheMarks)
{
    // Four positions: standing at 10:10 and 10:08, moving
    // at 10:05, standing at 10:00; the period 09:00 - 10:30, now 11:00.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, satellite, contr) VALUES "
        "(7, '2024-03-05', '10:10:00', 55.7500, 37.62, 100, 0, 255, 9, 'Склад'), "
        "(7, '2024-03-05', '10:08:00', 55.7500, 37.62, 100, 0, 255, 9, 'Склад'), "
        "(7, '2024-03-05', '10:05:00', 55.7510, 37.62, 100, 40, 255, 9, 'NOP'), "
        "(7, '2024-03-05', '10:00:00', 55.7520, 37.62, 100, 0, 255, 9, 'NOP')")))
        << q.lastError().text().toStdString();

    SelectionRequest req;
    req.objectIndex = 0;
    req.idObj = 7;
    req.t1 = hm(9, 0);
    req.t2 = hm(10, 30);
    req.filter.filter = filterPreset(Settings{}, 1);
    req.filter.filter.zeroSpeedRepeats = false;  // keep both standing positions
    req.filter.filter.falseJumps = false;
    // The same moment, 11:00, is given to the filter, the request and the stops context in place
    // of the clock, so the parking that is still open has a known end.
    req.filter.nowStored = hm(11, 0);
    req.filter.todayStart = EncodeDate(2024, 3, 5);
    req.nowLocal = hm(11, 0);
    StopsContext ctx;
    ctx.dupStops = true;
    ctx.nowLocal = hm(11, 0);
    req.stops = selectionStops(ctx);
    QSqlDatabase c = db();
    const SelectionOutcome o = runSelection(c, req);
    // Zero speed at 10:10 and 10:08 makes one standstill and at 10:00 another, so the four
    // positions give two marks.
    ASSERT_EQ(o.pointMarks.size(), 2u);
    EXPECT_TRUE(o.stopMarks.empty());
    EXPECT_EQ(o.pointMarks[0].contr, QStringLiteral("Склад"));
    int parkings = 0;
    for (const TrackPoint& p : o.trackPoints.records())
        parkings += p.message == 254;
    // Message 254 tells a parking pseudo-point from the stored positions, which have 255 here.
    EXPECT_EQ(parkings, 2);
    // The parking from 10:05 to now moved up past the positions after its start.
    EXPECT_EQ(o.trackPoints[0].message, 254);
    EXPECT_NEAR(o.trackPoints[0].t, hm(10, 5), 1e-9);
}

TEST(StopMarks, DrawnUpToThePlayersPoint)
{
    Settings settings;
    Selection sel;
    TrackLayer track(sel, settings);
    test::FakeTrackLayerHost host;
    host.attach(track);
    // Zoom and map type must equal the 15 and 1 passed to calc_xy below, or the pixels searched
    // would not be where the layer draws.
    host.hooks.zoom = [] { return 15; };
    host.hooks.baseMapType = [] { return 1; };
    TrackPoints pts;
    for (int i = 0; i < 3; ++i) {
        TrackPoint p;
        p.t = hm(10, 10 - i);
        p.lat = 55.75;
        p.lon = 37.62 + i * 0.001;
        p.message = 255;
        pts.push_back(p);
    }
    sel.trackPoints = pts;
    sel.changed();
    crd_st early, late;
    early.lon = 37.62;
    early.lat = 55.751;
    early.time_end = hm(10, 8);
    early.duration = 1 / 1440.0;  // began 10:07
    late = early;
    late.lat = 55.749;
    late.time_end = hm(10, 10);  // began 10:09
    sel.stopMarks = {early, late};
    StopMarksLayer layer(sel, track, settings);
    MapLayers layers;
    layers.add(layer);

    WorldPixel c;
    calc_xy(37.62, 55.75, 15, 1, c);
    // Puts the point 37.62, 55.75 at 200, 150, the centre of the 400 by 300 image.
    const qint64 ox = c.x - 200, oy = c.y - 150;
    // A single pixel other than white in the 21 by 21 square around the mark's place counts as
    // drawn, so render must start from a white image.
    const auto drawn = [&](const crd_st& m, const QImage& img) {
        WorldPixel w;
        calc_xy(m.lon, m.lat, 15, 1, w);
        const QPoint q(int(w.x - ox), int(w.y - oy));
        for (int y = -10; y <= 10; ++y)
            for (int x = -10; x <= 10; ++x)
                if (img.pixelColor(q + QPoint(x, y)) != QColor(Qt::white))
                    return true;
        return false;
    };
    const auto render = [&] {
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        // As the map view draws it: in its slot, on outside the all-vehicles mode.
        layers.draw(LayerPass::Screen, p, ox, oy, img.size(), QPoint(0, 0), LayerSwitches{});
        return img;
    };
    QImage img = render();
    EXPECT_TRUE(drawn(early, img));
    EXPECT_TRUE(drawn(late, img));

    // The player at the oldest point (10:08): the stop from 10:09 is not shown yet.
    host.hooks.slider = [] { return std::pair<int, int>(3, 1); };
    // The early stop runs from 10:07 to 10:08 and so has begun by the player's moment, while the
    // late one begins a minute after it.
    img = render();
    EXPECT_TRUE(drawn(early, img));
    EXPECT_FALSE(drawn(late, img));
}

}  // namespace
}  // namespace corvane
