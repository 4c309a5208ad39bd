// The status board window offscreen: the empty board, two painted cells
// probed by pixel, and a click.
#include "data/objects.h"
#include "monitor/status_board.h"
#include "monitor/windows/board_pictures.h"
#include "monitor/windows/tfmstatobjects.h"
#include "shell/app.h"
#include "shell/language.h"
#include "tests/support/russian_at_end.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// A moment counted in days, so the .5 is half a day and 1.0 / 1440 taken from it is one minute.
constexpr double kNow = 46000.5;

// Records what the window asks for instead of doing it, so a test can compare counts and indexes;
// blocked is the answer given to the window before a click.
struct RecordedActions : BoardActions {
    bool blocked = false;
    QVector<int> selected;
    int acknowledged = 0;
    int saved = 0;
    int closed = 0;
    bool clickBlocked() override { return blocked; }
    void selection_object(int index) override { selected << index; }
    void kvit_obj() override { ++acknowledged; }
    void save_all_objects() override { ++saved; }
    void boardClosed() override { ++closed; }
};

class StatusBoardWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.session.startupPending = false;
        app.settings.seasonalTime = false;
        // A fixed clock keeps the age of each object's last message the same however long the run
        // takes.
        board.clock = [] { return kNow; };
        window.attach(app, objects, board, &actions);
    }
    // An object with nothing to report: its message is 60 s old against a limit of 600 s. Tests
    // change one field to get the state they need.
    all_obj object(qint32 id)
    {
        all_obj o;
        o.obj.id_obj = id;
        o.obj.active = true;
        // With a capacity of 100, a fuel_now1 of 50 is half a tank.
        o.obj.capacity1 = 100;
        o.obj.nosat_seconds = 600;
        o.last.message = 255;
        o.last.setMoment(kNow - 1.0 / 1440);
        o.fuel_now1 = -1;
        o.fuel_now2 = -1;
        return o;
    }
    // A pixel of cell n's background that no picture covers.
    QRgb backgroundPixel(int n) const { return window.gridImage().pixel((n % 10) * 41 + 21, (n / 10) * 41 + 21); }

    App app;
    Objects objects;
    ScheduleRuns runs;
    // Holds to the members above it, so they must be declared first.
    StatusBoard board{app, objects, runs};
    RecordedActions actions;
    TfmStatObjects window;
};

TEST_F(StatusBoardWindow, WithoutObjectsEveryCellIsEmptyAndTheDetailsPrompt)
{
    window.refresh_stats();
    // Cell 35 is column 5, row 3, probed at (226, 144). That is pixel (19, 19) of the background
    // picture, which starts 2 pixels inside the cell.
    for (int n : {0, 9, 35})
        EXPECT_EQ(backgroundPixel(n), boardBackground(BgEmpty).pixel(19, 19)) << n;
    window.refresh_data(0);
    bool green = false;
    const QImage& d = window.dataImage();
    // Searches an area for one pixel of the prompt's green, as the exact place of a letter depends
    // on the font.
    for (int y = 30; y < 70 && !green; ++y)
        for (int x = 50; x < 300 && !green; ++x)
            green = qGreen(d.pixel(x, y)) > 200 && qRed(d.pixel(x, y)) < 50;
    EXPECT_TRUE(green);  // "Наведите курсор на нужный объект"

    // The point lies in cell 0, but no object stands there, so nothing is selected or reported.
    window.imgMouseUp(5, 5);
    EXPECT_EQ(window.selectedCell, -1);
    EXPECT_TRUE(actions.selected.isEmpty());
}

// The details picture ("Наведите курсор на нужный объект" here) is drawn
// again in the new language on a switch, as a board opened in that language
// draws it.
TEST_F(StatusBoardWindow, TheDetailsFollowASwitchOfLanguage)
{
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    Language& lang = Language::instance();
    lang.start(texts.path());
    const RussianAtEnd backToRussian;
    window.refresh_data(0);
    const QImage russian = window.dataImage().copy();
    ASSERT_EQ(lang.setlanguage(1), 1);
    // The reference is a window first drawn after the switch; the older window gets no
    // refresh_data call here and must match it all the same.
    TfmStatObjects english;
    english.attach(app, objects, board, &actions);
    english.refresh_data(0);
    ASSERT_NE(english.dataImage(), russian) << "the English prompt differs";
    EXPECT_EQ(window.dataImage(), english.dataImage());
    lang.setlanguage(0);
    EXPECT_EQ(window.dataImage(), russian);
}

TEST_F(StatusBoardWindow, TwoCellsShowTheirBackgroundsAndTheFuelBar)
{
    all_obj fuelled = object(5);
    fuelled.fuel_now1 = 50;
    objects.insert(fuelled);
    all_obj pending = object(7);
    pending.alarm_open = 1;
    objects.insert(pending);
    window.refresh_stats();
    EXPECT_EQ(backgroundPixel(0), boardBackground(BgNormal).pixel(19, 19));
    EXPECT_EQ(backgroundPixel(1), boardBackground(BgAlarm).pixel(19, 19));
    EXPECT_EQ(backgroundPixel(2), boardBackground(BgEmpty).pixel(19, 19));
    // Half a tank: an 8-pixel bar at the fuel picture's left edge.
    EXPECT_EQ(window.gridImage().pixel(4 + 1, 4 + 34), QColor(0x00, 0x80, 0xFF).rgba());
    // Row 25 of the picture lies above a bar of 8 pixels that reaches down to row 34.
    EXPECT_NE(window.gridImage().pixel(4 + 1, 4 + 35 - 10), QColor(0x00, 0x80, 0xFF).rgba());
}

TEST_F(StatusBoardWindow, AClickSelectsTheObjectAndAcknowledgesItsAlarms)
{
    objects.insert(object(5));
    objects.insert(object(7));
    app.settings.useAlarms = true;
    // x = 46 falls in column 1, so the index reported is 1, the place in the list, not the id 7.
    window.imgMouseUp(41 + 5, 5);
    EXPECT_EQ(window.selectedCell, 1);
    EXPECT_EQ(actions.selected, QVector<int>{1});
    EXPECT_EQ(actions.acknowledged, 1);
    EXPECT_FALSE(window.statusBoardBusy);

    app.settings.useAlarms = false;
    // With alarms off the click still selects, but the acknowledged count stays at 1.
    window.imgMouseUp(5, 5);
    EXPECT_EQ(actions.selected, (QVector<int>{1, 0}));
    EXPECT_EQ(actions.acknowledged, 1);

    actions.blocked = true;  // the tracker server stores a packet
    window.imgMouseUp(5, 5);
    // A blocked click also drops the earlier selection of cell 0, and reports nothing.
    EXPECT_EQ(window.selectedCell, -1);
    EXPECT_EQ(actions.selected.size(), 2);

    actions.blocked = false;
    // Selects cell 0 again, since the button works on the selected object.
    window.imgMouseUp(5, 5);
    window.AdvShapeButton1Click();
    EXPECT_EQ(objects.allObjects[0].event_state, 1);
    EXPECT_EQ(actions.saved, 1);
}

}  // namespace
}  // namespace corvane
