// The point list: its lines, colours, checks and the removal of checked
// records.
#include "monitor/point_list_model.h"
#include "monitor/period_controls.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "tests/monitor/track_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::PointSpec;

// Checks how records become text lines, colours, icons and check marks, and how the period
// controls work out their start and end. The line and style tests call pointListLine and
// pointRowStyle directly on single records. The model tests share one Selection with a
// PointListModel: refresh_points_gps builds the rows from it, and removeChecked writes back into
// it, so both sides are examined after each step.
PointTextContext plainContext()
{
    PointTextContext c;
    c.tzOffset = 0;
    c.seasonalTime = false;
    // A fixed moment on the day after the records, which lie on 5 March 2024, so the expected
    // lines do not depend on when the tests run.
    c.now = EncodeDate(2024, 3, 6);
    return c;
}

qint64 hmsSec(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

TEST(PointList, PositionLineReadsAsDocumented)
{
    TrackPoints pts;
    TrackPoint p = test::makePoint(pts, {.sec = hmsSec(14, 5, 9), .speed = 10, .height = 120,
                                         .contr = QStringLiteral("Склад")});
    // Set by hand, since these records do not pass through the filter, which sets named on its
    // output.
    p.named = 1;
    PointTextContext ctx = plainContext();
    // The stored speed of 10 is printed as 19: 10 * 1.852 = 18.52, rounded. Without this switch
    // the next test prints the 10 itself.
    ctx.speedInKmh = true;
    int number = 0;
    EXPECT_EQ(pointListLine(pts, p, ctx, number),
              QStringLiteral("05-03-2024 14:05:09 (GPS) , Склад, Высота=120м, Скорость=19 км/ч"));
}

TEST(PointList, LineParts)
{
    TrackPoints pts;
    // The tag in square brackets is taken out of the place name, so the line reads the name
    // without [CAM].
    TrackPoint p = test::makePoint(pts, {.sec = hmsSec(14, 5, 9), .lat = 55.5, .lon = 37.5, .speed = 10,
                                         .sats = 9, .starter = 1, .height = 120,
                                         .contr = QStringLiteral("Камера [CAM]у моста")});
    p.named = 1;
    p.system = 2;
    p.angle = 270;
    p.online = 0;
    p.sim = 1;
    PointTextContext ctx = plainContext();
    ctx.infoSatellites = ctx.infoCourse = ctx.infoIgnition = ctx.infoSimNumber = ctx.infoOnlineStatus = true;
    // Answers for object 7 with SIM 1 only. Once id_obj becomes 99 below, it returns nothing and
    // the line falls back from SIM1/ID:42 to plain SIM1.
    ctx.simProfileId = [](qint32 idObj, int sim) -> std::optional<int> {
        if (idObj == 7 && sim == 1)
            return 42;
        return std::nullopt;
    };
    int number = 0;
    EXPECT_EQ(pointListLine(pts, p, ctx, number),
              QStringLiteral("05-03-2024 14:05:09 (GPS+ГЛОНАСС) , Камера у моста, Высота=120м, Скорость=10 миль/ч, "
                             "Спутники=9, Курс=270°, Зажигание=выкл., SIM1/ID:42 (Offline)"));

    // No course for a negative angle, no ID for an object that is not loaded,
    // no place of coordinates without showUncontrolledCoords.
    p.angle = -1;
    p.id_obj = 99;
    p.named = 0;
    p.place = TrackPoint::kCoordinatesPlace;
    // The satellite system in brackets disappears along with the date and time, so the second line
    // begins with the height.
    ctx.infoTime = false;
    ctx.showUncontrolledCoords = false;
    EXPECT_EQ(pointListLine(pts, p, ctx, number),
              QStringLiteral("Высота=120м, Скорость=10 миль/ч, Спутники=9, Зажигание=выкл., SIM1 (Offline)"));
}

TEST(PointList, StopsAreNumberedFromTheNewestDown)
{
    Selection sel;
    TrackPoints& pts = sel.trackPoints;
    for (int i = 0; i < 3; ++i) {
        // Three standstills at 3, 2 and 1 o'clock, each followed by a position a minute older, so
        // they fill rows 0, 2 and 4. Code 253 is a stop and 254 a parking.
        TrackPoint s = test::makePoint(pts, {.sec = 3600 * (3 - i), .code = i == 1 ? 253 : 254});
        // The duration is kept in days: 125 s is printed as 2 min 5 s and moves the end from
        // 03:00:00 to 03:02:05.
        s.lcontr = 125.0 / 86400.0;
        pts.setContr(s, i == 0 ? QStringLiteral("Парк") : QString());
        pts.push_back(s);
        pts.push_back(test::makePoint(pts, {.sec = 3600 * (3 - i) - 60}));
    }
    PointListModel model(sel);
    model.setTextContext(plainContext());
    model.refresh_points_gps();
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.lineText(0),
              QStringLiteral("(3) Стоянка:05-03-2024 03:00:00 - 05-03-2024 03:02:05, длительность:02мин05сек (Парк)"));
    EXPECT_TRUE(model.lineText(2).startsWith(QStringLiteral("(2) Остановка:05-03-2024 02:00:00")));
    EXPECT_TRUE(model.lineText(4).startsWith(QStringLiteral("(1) Стоянка:")));
}

TEST(PointList, DeviceMessageLineTakesTheMessageText)
{
    TrackPoints pts;
    const TrackPoint p = test::makePoint(pts, {.sec = hmsSec(8, 0, 0), .code = 122});
    PointTextContext ctx = plainContext();
    ctx.infoOnlineStatus = true;
    int number = 0;
    // A message line has the time, the message text and the status, but not the satellite system,
    // height and speed of a position line.
    EXPECT_EQ(pointListLine(pts, p, ctx, number), QStringLiteral("05-03-2024 08:00:00, ") + restr(167) + " (Online)");
}

TEST(PointList, ColoursAndIconsByCode)
{
    TrackPoints pts;
    const auto style = [&](int code, int named = 0) {
        TrackPoint p = test::makePoint(pts, {.code = code});
        p.named = quint8(named);
        return pointRowStyle(p);
    };
    EXPECT_EQ(style(112).background, QColor(0xFF, 0, 0));
    EXPECT_EQ(style(112).text, QColor(Qt::white));
    EXPECT_EQ(style(191).background, QColor(0, 0xFF, 0));
    EXPECT_EQ(style(6).background, QColor(0xBD, 0x61, 0x0D));
    EXPECT_EQ(style(107).background, QColor(0x08, 0x3D, 0x97));
    EXPECT_EQ(style(122).background, QColor(0x9E, 0x0D, 0xBD));
    EXPECT_EQ(style(200).background, QColor(0xC0, 0xC0, 0xC0));
    // A plain position has icon 0, or 1 when it is named; parkings and stops have their own, and a
    // device message has -1.
    EXPECT_EQ(style(255).icon, 0);
    EXPECT_EQ(style(255, 1).icon, 1);
    EXPECT_EQ(style(254).icon, 2);
    EXPECT_EQ(style(253).icon, 3);
    EXPECT_EQ(style(121).icon, -1);
}

class ListWithRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Newest first: position, message, position, position.
        sel.trackPoints = test::makePoints({{.sec = 40, .lat = 51}, {.sec = 35, .code = 122},
                                            {.sec = 30, .lat = 52}, {.sec = 20, .lat = 53}});
        model.setTextContext(plainContext());
        model.refresh_points_gps();
    }
    // Must be declared before the model, which is built on it and goes on using it: members are
    // created in this order and destroyed in reverse.
    Selection sel;
    PointListModel model{sel};
};

TEST_F(ListWithRecords, NewestPositionIsTheCarSprite)
{
    // The model writes the newest position into the selection while it is set up, so nothing in
    // this test asks for it.
    EXPECT_TRUE(sel.carPosValid);
    EXPECT_EQ(sel.carPosLat, 51.0);
}

TEST_F(ListWithRecords, CheckedPositionsOnly)
{
    model.setChecked(1, true);
    model.setChecked(2, true);
    // Row 1 is a device message, so its check is not reported although it was set.
    EXPECT_EQ(model.get_chPointsChecked(), std::vector<int>{2});
    model.invertAll();
    EXPECT_EQ(model.checkedPointIndexes(), (std::vector<int>{0, 3}));
    model.checkAll();
    EXPECT_EQ(model.checkedPointIndexes(), (std::vector<int>{0, 2, 3}));
    model.uncheckAll();
    EXPECT_TRUE(model.checkedPointIndexes().empty());
}

TEST_F(ListWithRecords, RemovingCheckedKeepsTheRestInOrder)
{
    // Removal must change the generation; the test asks only for a different number, not for the
    // next one.
    const quint64 before = sel.generation;
    model.setChecked(0, true);
    model.setChecked(2, true);
    EXPECT_EQ(model.removeChecked(), 2);
    ASSERT_EQ(sel.trackPoints.size(), 2);
    EXPECT_EQ(sel.trackPoints[0].message, 122);
    EXPECT_EQ(sel.trackPoints[1].lat, 53.0);
    EXPECT_NE(sel.generation, before);
    EXPECT_EQ(model.rowCount(), 2);
    // Checks are gone with the rebuild; rows refer to the new list.
    EXPECT_FALSE(model.isChecked(0));
    model.setChecked(1, true);
    EXPECT_EQ(model.get_chPointsChecked(), std::vector<int>{1});
    // The newest record left is a device message, which is passed over: the car moves to the
    // position at latitude 53.
    EXPECT_EQ(sel.carPosLat, 53.0);
}

TEST_F(ListWithRecords, RemovingEverythingEmptiesTheSelection)
{
    model.checkAll();
    // The message row is checked by hand, as the lists of checked positions never show whether
    // checkAll reached it. Removal takes checked messages as well as positions.
    model.setChecked(1, true);
    model.removeChecked();
    EXPECT_TRUE(sel.trackPoints.empty());
    EXPECT_FALSE(sel.carPosValid);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ListWithRecords, UserCheckGoesThroughTheModel)
{
    int toggled = -1;
    QObject::connect(&model, &PointListModel::checkToggled, [&](int row) { toggled = row; });
    // The check arrives the way a view sends it, through setData, which must accept it and report
    // the row by signal.
    EXPECT_TRUE(model.setData(model.index(3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(toggled, 3);
    EXPECT_EQ(model.data(model.index(3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// ---- period controls ----

TEST(PeriodControls, ResetTimeByKind)
{
    const double now = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    PeriodControls p;
    // Kind 0 starts at midnight of the current day, kind 2 an hour before now, and kind 6 as many
    // seconds back as the second argument says, here 86400 for one day.
    p.reset_time(0, 0, now);
    EXPECT_EQ(p.start(), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(p.end(), now);
    p.reset_time(2, 0, now);
    // The tolerance is in days: 1e-9 is less than a tenth of a millisecond.
    EXPECT_NEAR(p.start(), now - 1.0 / 24, 1e-9);
    p.reset_time(6, 86400, now);
    EXPECT_NEAR(p.start(), now - 1, 1e-9);
    EXPECT_EQ(p.startDate, EncodeDate(2024, 3, 4));
    p.endOfDay();
    // The end stays on 5 March, its own date, although the start has moved to the 4th.
    EXPECT_NEAR(p.end(), EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 0), 1e-9);
    p.btdate1Click(now + 3);
    EXPECT_EQ(p.startDate, EncodeDate(2024, 3, 8));
}

}  // namespace
}  // namespace corvane
