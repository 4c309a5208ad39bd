// A fuel event on the map view: its marker drawn by the view's layers with
// its top left at the event's pixel less (8, 8), and a hover on it showing
// the event's hint.
#include "analysis/fuel_charges_layer.h"
#include "map/map_hints.h"
#include "map/mouse_interaction.h"
#include "map/projection.h"
#include "tests/map/mapview_fixture.h"

namespace corvane::test {
namespace CORVANE_TU {

class FuelMarkerOnTheMap : public MapViewFixture {};

TEST_F(FuelMarkerOnTheMap, DrawnAtThePixelAndHinted)
{
    settings.pointHints = true;
    settings.allObjectsMode = false;
    settings.seasonalTime = false;
    session.tzOffset = -0.125;
    renderer->refresh_screen();
    FuelChargesLayer layer(renderer->curZoom, settings.baseMapType);
    double lon = 0, lat = 0;
    calc_LonLat(renderer->screenOriginX() + 300, renderer->screenOriginY() + 200, renderer->curZoom,
                settings.baseMapType, lon, lat);
    FuelEvent drain;
    drain.lon = lon;
    drain.lat = lat;
    drain.stored = 41000.5;  // 12:00 stored, 15:00 local
    drain.amount = -40;
    drain.placed = true;
    layer.setEvents({drain});

    // The marker in the view's picture.
    renderer->layers.add(layer);
    renderer->refresh_screen();
    const QImage& picture = renderer->image();
    const QImage& marker = FuelChargesLayer::marker(false);
    int same = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(marker.pixel(x, y)) == 255)
                same += picture.pixel(292 + x, 192 + y) == marker.pixel(x, y);
    EXPECT_GT(same, 60);

    // The hint: the event is a target at its pixel, and a hover shows it.
    SavedBackground background;
    MapHints hints(*renderer, settings, session, background);
    hints.now = [] { return 41000.75; };
    hints.sources.fuelEvents.records = &layer;
    hints.refresh_hints(renderer->viewSize(), renderer->screenOriginX(), renderer->screenOriginY());
    ASSERT_EQ(hints.targets().size(), 1u);
    EXPECT_EQ(hints.targets()[0].source, MapHints::kFuel);
    EXPECT_EQ(hints.targets()[0].x, 300);
    EXPECT_EQ(hints.targets()[0].y, 200);
    hints.hoverSearch(301, 201);
    ASSERT_EQ(hints.hoverLines.size(), 1u);
    const QString text = hints.lineText(hints.hoverLines[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("Слив топлива, л:40"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("15:00:00"))) << text.toStdString();
    renderer->layers.remove(layer);
}

}  // namespace
}  // namespace corvane::test
