// The all-vehicles view: the entries and the picker's lines, the labels,
// and the drawing of vehicles on and off the visible map.
#include "monitor/all_vehicles.h"
#include "monitor/windows/tfmallobj.h"
#include "shell/settings.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Drives the all-vehicles view in two halves. Lists built by this helper go into refresh_all_gps,
// and the tests check how entries and picker lines follow each other; then refresh_all paints on a
// 400 by 300 image and pixels of known colours are counted. Ticks travel from the picker to the
// entries, at the next refresh or through takePickerTicks. The drawing tests call refresh_all_gps
// first, because it creates the entries to paint. The helper's defaults for date, time, speed and
// height are nonzero, so an object counts as having reported.
all_obj object(qint32 id, const QString& name, double lon, double lat, double date = 45000)
{
    all_obj o;
    o.obj.id_obj = id;
    o.obj.name = name;
    o.obj.gos_number = QStringLiteral("A%1").arg(id);
    o.last.lon = lon;
    o.last.lat = lat;
    o.last.date = date;
    o.last.time = 0.5;
    o.last.speed = 10;
    o.last.height = 100;
    return o;
}

class AllVehiclesTest : public ::testing::Test {
protected:
    void SetUp() override { settings.allObjectsMode = true; }
    // Declared before view, which is constructed from it; the tests change switches here
    // afterwards and expect the view to follow.
    Settings settings;
    AllVehicles view{settings};
};

TEST_F(AllVehiclesTest, NothingWhileTheViewIsOff)
{
    settings.allObjectsMode = false;
    view.refresh_all_gps({object(1, QStringLiteral("Первый"), 37, 55)});
    EXPECT_TRUE(view.entries.empty());
}

TEST_F(AllVehiclesTest, AnObjectThatNeverReportedIsNotShownAndANewOneIs)
{
    // Position, date, time, speed and height are all zero, the state of an object that has sent
    // nothing.
    all_obj silent = object(2, QStringLiteral("Второй"), 0, 0, 0);
    silent.last.time = 0;
    silent.last.speed = 0;
    silent.last.height = 0;
    view.refresh_all_gps({object(1, QStringLiteral("Первый"), 37, 55), silent});
    ASSERT_EQ(view.entries.size(), 2u);
    EXPECT_TRUE(view.entries[0].shown);
    EXPECT_FALSE(view.entries[1].shown);
    EXPECT_EQ(view.picker[0].text, QStringLiteral("1: Первый"));
    EXPECT_TRUE(view.picker[0].ticked);
    EXPECT_FALSE(view.picker[1].ticked);

    // The user unticks the first; a third object came since.
    view.picker[0].ticked = false;
    // Object 2 reports now, but it already has a picker line, so its unticked state wins. Object 3
    // is new to the picker and is ticked because it has reported.
    view.refresh_all_gps({object(1, QStringLiteral("Первый"), 37, 55), object(2, QStringLiteral("Второй"), 38, 56),
                          object(3, QStringLiteral("Третий"), 39, 57)});
    EXPECT_FALSE(view.entries[0].shown);
    EXPECT_FALSE(view.entries[1].shown);  // its line stays as the user left it
    EXPECT_TRUE(view.entries[2].shown);
}

TEST_F(AllVehiclesTest, ThePickersTicksChooseTheShownEntries)
{
    view.refresh_all_gps({object(1, QStringLiteral("a"), 37, 55), object(2, QStringLiteral("b"), 38, 56)});
    TfmAllObj picker;
    picker.setLines(view.picker);
    // Both lines start ticked, so inverting clears both and ticking item 0 leaves exactly one.
    // takeTicks copies the ticks into view.picker, and takePickerTicks carries them on to the
    // entries.
    picker.invert();
    picker.clObjects->item(0)->setCheckState(Qt::Checked);
    picker.takeTicks(view.picker);
    view.takePickerTicks();
    EXPECT_TRUE(view.entries[0].shown);
    EXPECT_FALSE(view.entries[1].shown);
    picker.tickAll(true);
    picker.takeTicks(view.picker);
    view.takePickerTicks();
    EXPECT_TRUE(view.entries[1].shown);
}

TEST_F(AllVehiclesTest, TheLabelFollowsTheThreeSwitches)
{
    AllVehicleEntry e;
    e.idObj = 7;
    e.name = QStringLiteral("Газель");
    e.plate = QStringLiteral("А123");
    // With all three switches off the label falls back to the number, so the last case reads the
    // same as the first.
    const struct {
        bool number, name, plate;
        const char* text;
    } cases[] = {
        {true, false, false, "7"},
        {true, true, false, "7 \"Газель\""},
        {true, true, true, "7 \"Газель\" (А123)"},
        {false, true, true, "\"Газель\" (А123)"},
        {false, false, true, "(А123)"},
        {false, false, false, "7"},
    };
    for (const auto& c : cases) {
        settings.allObjectsShowNumber = c.number;
        settings.allObjectsShowName = c.name;
        settings.allObjectsShowPlate = c.plate;
        EXPECT_EQ(view.labelText(e), QString::fromUtf8(c.text));
    }
}

// World pixels: (lon x 100, lat x 100); the canvas's corner at (1000, 1000).
bool worldPixel(double lon, double lat, qint64& x, qint64& y)
{
    // Rounding keeps a product that lands just under a whole number from losing a pixel. Longitude
    // 12.0 gives 1200, which is column 200 of the canvas; latitude grows downwards here.
    x = qint64(std::llround(lon * 100));
    y = qint64(std::llround(lat * 100));
    return true;
}

// Pixels of the label's fill colour in a row.
int fillInRow(const QImage& canvas, int y)
{
    int n = 0;
    for (int x = 0; x < canvas.width(); ++x)
        if (canvas.pixel(x, y) == qRgb(0xFF, 0xFF, 0xA0))
            ++n;
    return n;
}

bool isGreen(QRgb c)
{
    // Bounds instead of one exact colour, so smoothed edges of the arrow count too, while white
    // and the label fill fail on their high red.
    return qGreen(c) > 100 && qRed(c) < 60 && qBlue(c) < 60;
}

TEST_F(AllVehiclesTest, AVehicleLeftOfTheViewIsDrawnAtTheBorderWithTwoLinesAndAnArrowPointingLeft)
{
    // Left of the canvas by 100 pixels, at its middle height.
    view.refresh_all_gps({object(5, QStringLiteral("x"), 9.0, 11.5)});
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter must be destroyed before the pixels are read, hence the inner block.
        QPainter p(&canvas);
        view.refresh_all(p, 1000, 1000, canvas.size(), worldPixel, 12.0, 11.5);
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    const int th = QFontMetrics(font).height();
    const int h = 2 * th - 2;
    // The expected place is computed from the font metrics, since the font found on the machine
    // decides the line height. With th = 11, h is 20 and top is 150 - 10 - 17 = 123.
    const int top = 150 - int(std::lround(h / 2.0)) - 17;
    // The box is two lines high, filled in the label colour.
    EXPECT_GE(fillInRow(canvas, top + h - 2), 3);
    EXPECT_EQ(fillInRow(canvas, top + h + 1), 0);
    // The arrow: green left of the box, none right of it.
    const int cy = top + int(std::lround(h / 2.0));
    int greenLeft = 0, greenRight = 0;
    for (int y = cy - 12; y <= cy + 12; ++y)
        for (int x = 0; x < 400; ++x)
            if (isGreen(canvas.pixel(x, y)))
                (x < 50 ? greenLeft : greenRight) += 1;
    EXPECT_GT(greenLeft, 20);
    EXPECT_EQ(greenRight, 0);
    // The distance text is written in the second line.
    int dark = 0;
    for (int y = top + h / 2; y < top + h - 1; ++y)
        for (int x = 30; x < 70; ++x)
            if (qGray(canvas.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 0);
}

TEST_F(AllVehiclesTest, AVehicleOnTheViewHasAOneLineLabelAndNoArrow)
{
    view.refresh_all_gps({object(5, QStringLiteral("x"), 12.0, 11.5)});  // (200, 150)
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        view.refresh_all(p, 1000, 1000, canvas.size(), worldPixel, 12.0, 11.5);
    }
    int green = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (isGreen(canvas.pixel(x, y)))
                ++green;
    EXPECT_EQ(green, 0);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    const int th = QFontMetrics(font).height();
    // The same reckoning for one line: with th = 11 the half height rounds to 6 and top is 127, so
    // row 136 must hold fill and row 139 none.
    const int top = 150 - int(std::lround(th / 2.0)) - 17;
    EXPECT_GE(fillInRow(canvas, top + th - 2), 3);
    EXPECT_EQ(fillInRow(canvas, top + th + 1), 0);
}

TEST_F(AllVehiclesTest, AHiddenEntryIsNotDrawn)
{
    view.refresh_all_gps({object(5, QStringLiteral("x"), 12.0, 11.5)});
    view.entries[0].shown = false;
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // The copy shares its pixels with canvas until the painter writes, when canvas detaches; this
    // one stays white.
    const QImage before = canvas;
    {
        QPainter p(&canvas);
        view.refresh_all(p, 1000, 1000, canvas.size(), worldPixel, 12.0, 11.5);
    }
    EXPECT_EQ(canvas, before);
}

}  // namespace
}  // namespace corvane
