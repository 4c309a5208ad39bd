// The selection's parking and stop marks and the car picture's hint item as
// the map's hint records: each record carries the values of its source, and
// the lists follow the selection without being handed over again.
#include "map/hint_texts.h"
#include "map/map_hints.h"
#include "monitor/car_hint_item.h"
#include "monitor/standstill_hints.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

crd_st mark(double lon, double lat, double end, double duration)
{
    crd_st m;
    m.lon = lon;
    m.lat = lat;
    m.time_end = end;
    m.duration = duration;
    m.contr = QStringLiteral("ignored");
    return m;
}

TEST(StandstillHints, EachMarkGivesItsPlaceEndAndDuration)
{
    std::vector<crd_st> marks{mark(37.5, 55.7, 41000.25, 0.01), mark(30.3, 59.9, 41000.625, 1.0 / 24)};
    const StandstillHints hints(marks);
    HintList<HintStandstill> list;
    list.records = &hints;
    ASSERT_EQ(list.size(), 2);

    HintStandstill s;
    ASSERT_TRUE(list.get(1, s));
    EXPECT_EQ(s.lon, 30.3);
    EXPECT_EQ(s.lat, 59.9);
    EXPECT_EQ(s.end, 41000.625);
    EXPECT_EQ(s.duration, 1.0 / 24);
    // The hint shows the standstill from its start to its end.
    HintTextContext ctx;
    ctx.tzOffset = 0;
    EXPECT_TRUE(parkingHintText(s, ctx).startsWith(
        QStringLiteral("Стоянка:01.04.2012 14:00:00 - 01.04.2012 15:00:00")))
        << parkingHintText(s, ctx).toStdString();
    ASSERT_TRUE(list.get(0, s));
    EXPECT_EQ(s.lon, 37.5);
    EXPECT_EQ(s.end, 41000.25);
    EXPECT_EQ(s.duration, 0.01);

    for (int outside : {-1, 2}) {
        HintStandstill untouched;
        untouched.lon = -7;
        EXPECT_FALSE(list.get(outside, untouched)) << outside;
        EXPECT_EQ(untouched.lon, -7) << outside;
    }

    // A new selection's marks are read through the same records.
    marks.push_back(mark(1, 2, 41001, 0.5));
    EXPECT_EQ(list.size(), 3);
    ASSERT_TRUE(list.get(2, s));
    EXPECT_EQ(s.lat, 2);
    marks.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_FALSE(list.get(0, s));
}

TEST(CarHintItem, TheItemShowsTheLastCarPictureOnlyAwayFromTheLivePosition)
{
    std::optional<CarHint> hint;
    Selection selection;
    const CarHintItem item(hint, selection);
    HintList<HintItem> list;
    list.records = &item;
    HintItem out;
    EXPECT_EQ(list.size(), 0) << "no picture drawn yet";
    EXPECT_FALSE(list.get(0, out));

    CarHint h;
    h.lon = 44.5;
    h.lat = 48.7;
    h.x = 120;
    h.y = 80;
    h.text = QStringLiteral("А123ВС 60 км/ч");
    h.named = true;
    h.date = 41000;
    h.time = 0.75;
    hint = h;
    ASSERT_EQ(list.size(), 1);
    ASSERT_TRUE(list.get(0, out));
    EXPECT_EQ(out.lon, 44.5);
    EXPECT_EQ(out.lat, 48.7);
    EXPECT_EQ(out.text, h.text);
    EXPECT_TRUE(out.named);
    EXPECT_EQ(out.date, 41000);
    EXPECT_EQ(out.time, 0.75);
    EXPECT_FALSE(list.get(1, out));

    // A newer picture replaces the item's values.
    hint->text = QStringLiteral("other");
    hint->named = false;
    ASSERT_TRUE(list.get(0, out));
    EXPECT_EQ(out.text, QStringLiteral("other"));
    EXPECT_FALSE(out.named);

    // At the live position the vehicle's own hint is shown instead.
    selection.carPosValid = true;
    EXPECT_EQ(list.size(), 0);
    selection.carPosValid = false;
    EXPECT_EQ(list.size(), 1);
}

}  // namespace CORVANE_TU
}  // namespace corvane
