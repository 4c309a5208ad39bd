// The selection as the main window runs it, the point-list panel and the
// period pickers.
#include "monitor/track_monitor.h"
#include "monitor/windows/period_pickers.h"
#include "monitor/windows/point_list_panel.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/fake_track_monitor.h"
#include "tests/support/schema_fixture.h"

#include <QDateEdit>
#include <QListView>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Runs a TrackMonitor against a test database while the fake stands in for the main window. The
// hooks answer the monitor from the members below and record what it asks to show, so a test
// inserts rows, starts a selection, waits for the controller and then reads the recorded values.
class MonitorDb : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // checked here before the preparation goes on.
        if (HasFatalFailure())
            return;
        session.busy = false;
        // With no offset and no seasonal time the texts show the stored time: 10:01:00 stays
        // 10:01:00.
        session.tzOffset = 0;
        settings.seasonalTime = false;
        monitor = std::make_unique<TrackMonitor>(settings, session);
        fake.attach(*monitor);
        test::TrackMonitorCalls& h = fake.hooks;
        h.selectedObject = [this] { return objectIndex; };
        // Any index maps to id 7, the id_obj of the rows the tests insert.
        h.idObj = [](int) { return 7; };
        h.connection = [this] { return params(); };
        h.centreOn = [this](double lon, double lat) { centred.emplace_back(lon, lat); };
        h.playerRange = [this](int n) { playerPositions = n; };
        h.setTimeText = [this](const QString& t) { timeText = t; };
        h.setCountText = [this](const QString& t) { countText = t; };
        h.setPickerText = [this](const QString& t) { pickerText = t; };
        QObject::connect(monitor.get(), &TrackMonitor::objectChanged,
                         [this](int i) { changedObjects.push_back(i); });
        // The period is 09:00 to 11:00, with times as fractions of a day: 9/24 is 0.375. Rows at
        // 10:00 fall inside it, those at 08:00 and 12:00 outside.
        monitor->period.startDate = EncodeDate(2024, 3, 5);
        monitor->period.startTime = 9 / 24.0;
        monitor->period.endDate = EncodeDate(2024, 3, 5);
        monitor->period.endTime = 11 / 24.0;
    }

    // Takes one or more bracketed rows in the column order below, latitude before longitude. A
    // failed insert returns only from this helper, not from the calling test.
    void insert(const QString& values)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, "
                                          "message, satellite, contr) VALUES ")
                           + values))
            << q.lastError().text().toStdString();
    }

    // Settings, session and fake are declared before monitor, so they are destroyed after it.
    Settings settings;
    Session session;
    test::FakeTrackMonitor fake;
    std::unique_ptr<TrackMonitor> monitor;
    // Index of the chosen object; -1 means that none is chosen.
    int objectIndex = 0;
    std::vector<std::pair<double, double>> centred;
    // Starts at -1 to tell a hook that was not called from a call with 0 positions.
    int playerPositions = -1;
    QString timeText, countText, pickerText;
    std::vector<int> changedObjects;
};

// The 10:01:00 message carries no usable position. It still counts among the three messages and
// gives the time text, but the player gets only 2 positions, and the check mark and the centre go
// to the 10:00:30 row.
TEST_F(MonitorDb, SelectionFillsTheListChecksAndCentresOnTheNewestPosition)
{
    insert(QStringLiteral("(7, '2024-03-05', '10:00:00', 55.75, 37.62, 100, 30, 255, 9, 'NOP'), "
                          "(7, '2024-03-05', '10:00:30', 55.76, 37.63, 100, 30, 255, 9, 'Склад'), "
                          "(7, '2024-03-05', '10:01:00', 255, 255, 0, 0, 122, 0, 'NOP')"));
    monitor->btSelectClick();
    // The selection can still be running when the click returns, so results are read only once the
    // controller is idle.
    ASSERT_TRUE(monitor->controller.waitIdle());
    EXPECT_EQ(monitor->points.rowCount(), 3);
    EXPECT_EQ(playerPositions, 2);
    EXPECT_EQ(timeText, QStringLiteral("05-03-2024 10:01:00"));
    EXPECT_EQ(countText, QStringLiteral("Сообщения:3"));
    // Row 0 is the ignition-off message; row 1 the newest position.
    EXPECT_TRUE(monitor->points.isChecked(1));
    EXPECT_EQ(monitor->points.checkedPointIndexes(), std::vector<int>{1});
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0], std::make_pair(37.63, 55.76));
    EXPECT_TRUE(monitor->selection.carPosValid);
}

// Both rows lie outside the period. The centre comes from the 08:00 row before it; the 12:00 row
// is newer but lies after the period and is not used.
TEST_F(MonitorDb, EmptyPeriodShowsNoTimeAndCentresOnTheLastEarlierPosition)
{
    insert(QStringLiteral("(7, '2024-03-05', '08:00:00', 51.0, 30.0, 100, 0, 255, 9, 'NOP'), "
                          "(7, '2024-03-05', '12:00:00', 52.0, 31.0, 100, 0, 255, 9, 'NOP')"));
    monitor->btSelectClick();
    ASSERT_TRUE(monitor->controller.waitIdle());
    EXPECT_EQ(monitor->points.rowCount(), 0);
    EXPECT_EQ(timeText, QStringLiteral("--.--.-- --:--:--"));
    EXPECT_EQ(playerPositions, 0);
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0], std::make_pair(30.0, 51.0));
}

TEST_F(MonitorDb, ObjectChangeWithoutAnObjectAsksForOne)
{
    objectIndex = -1;
    monitor->tmSelectTimer();
    EXPECT_EQ(pickerText, restr(260));
    // No selection is started, so there is nothing to wait for.
    EXPECT_FALSE(monitor->controller.isRunning());
    EXPECT_TRUE(changedObjects.empty());
}

TEST_F(MonitorDb, ObjectChangeSelectsThenRunsTheFollowingSteps)
{
    insert(QStringLiteral("(7, '2024-03-05', '10:00:00', 55.75, 37.62, 100, 30, 255, 9, 'NOP')"));
    int presetAsked = -1;
    fake.hooks.filterPreset = [&presetAsked](int index) {
        presetAsked = index;
        // Presets count from 0, so 2 takes the filter3 settings.
        return 2;
    };
    settings.filter3MaxSpeed = 77;
    monitor->tmSelectTimer();
    ASSERT_TRUE(monitor->controller.waitIdle());
    EXPECT_EQ(presetAsked, 0);
    EXPECT_EQ(monitor->activeFilter.maxSpeed, 77);
    EXPECT_EQ(changedObjects, std::vector<int>{0});
    EXPECT_EQ(monitor->points.rowCount(), 1);
}

// The filter in force is written back into its eight settings rows when a
// preset is taken, so the next save stores the filter in force.
TEST_F(MonitorDb, TakingAPresetWritesTheFilterInForceBackIntoItsSettingsRows)
{
    // The active rows start with values that differ from those of preset 1, so the checks on them
    // pass only once they are overwritten: the threshold has to go from 7 to 12.
    settings.activeFilterDupStops = true;
    settings.activeFilterFalseJumps = true;
    settings.activeFilterJumpSatThreshold = 7;
    settings.activeFilterZeroSpeedAnyIgnition = false;
    settings.filter2DupStops = false;
    settings.filter2FalseJumps = false;
    settings.filter2JumpSatThreshold = 12;
    settings.filter2ZeroSpeedAnyIgnition = true;
    int preset = 1;
    fake.hooks.filterPreset = [&preset](int) { return preset; };

    // The options dialog's save: refresh_filters.
    Seams seams;
    monitor->connectSeams(seams);
    seams.monitor.refresh_filters();
    EXPECT_FALSE(monitor->activeFilter.dupStops);
    EXPECT_FALSE(settings.activeFilterDupStops);
    EXPECT_FALSE(settings.activeFilterFalseJumps);
    EXPECT_EQ(settings.activeFilterJumpSatThreshold, 12);
    EXPECT_TRUE(settings.activeFilterZeroSpeedAnyIgnition);
    EXPECT_EQ(storedActiveFilter(settings).jumpSatThreshold, monitor->activeFilter.jumpSatThreshold);

    // The change of object takes the object's preset the same way.
    preset = 0;
    // The rows now hold the values of preset 1, so the 7 expected below cannot be left over from
    // the start.
    monitor->tmSelectTimer();
    ASSERT_TRUE(monitor->controller.waitIdle());
    EXPECT_TRUE(settings.activeFilterDupStops);
    EXPECT_TRUE(settings.activeFilterFalseJumps);
    EXPECT_EQ(settings.activeFilterJumpSatThreshold, 7);
    EXPECT_FALSE(settings.activeFilterZeroSpeedAnyIgnition);
}

// The change of object moves the map to the new object's newest position
// and redraws it there, even when the selection itself does not centre;
// a map already at that place is not moved.
TEST_F(MonitorDb, ObjectChangeRedrawsTheMapAtTheNewObjectsPlace)
{
    insert(QStringLiteral("(7, '2024-03-05', '10:00:00', 55.75, 37.62, 100, 30, 255, 9, 'NOP')"));
    settings.autoGoToLastPoint = false;
    // A small model of the map: centreOn moves current, and refresh_screen notes where the map
    // stands at that moment. If the last redraw came before the move, the last entry would still
    // be the old place.
    std::pair<double, double> current{30.0, 50.0};
    std::vector<std::pair<double, double>> redrawnAt;
    fake.hooks.currentPoint = [&current] { return current; };
    fake.hooks.centreOn = [&current](double lon, double lat) { current = {lon, lat}; };
    fake.hooks.refresh_screen = [&] { redrawnAt.push_back(current); };

    monitor->tmSelectTimer();
    ASSERT_TRUE(monitor->controller.waitIdle());
    ASSERT_FALSE(redrawnAt.empty());
    EXPECT_EQ(redrawnAt.back(), std::make_pair(37.62, 55.75));

    // Already there: the selection's own redraw only.
    redrawnAt.clear();
    monitor->tmSelectTimer();
    ASSERT_TRUE(monitor->controller.waitIdle());
    EXPECT_EQ(redrawnAt.size(), 1u);

    // An object without messages in the period goes to its last known position.
    objectIndex = 0;
    // No rows are inserted for id 8, so the place has to come from the last record in objectInfo.
    fake.hooks.idObj = [](int) { return 8; };
    TrackObjectInfo info;
    TrackPoint last;
    last.message = 255;
    last.lon = 31.5;
    last.lat = 51.5;
    last.satellite = 1;  // the earlier-position search wants more; the change does not
    info.last = last;
    fake.hooks.objectInfo = [&info](int) { return std::optional<TrackObjectInfo>(info); };
    redrawnAt.clear();
    monitor->tmSelectTimer();
    ASSERT_TRUE(monitor->controller.waitIdle());
    ASSERT_FALSE(redrawnAt.empty());
    EXPECT_EQ(redrawnAt.back(), std::make_pair(31.5, 51.5));
}

TEST_F(MonitorDb, PanelRemovesCheckedEntriesAndCountsAgain)
{
    insert(QStringLiteral("(7, '2024-03-05', '10:00:00', 55.75, 37.62, 100, 30, 255, 9, 'NOP'), "
                          "(7, '2024-03-05', '10:00:30', 55.751, 37.62, 100, 30, 255, 9, 'NOP'), "
                          "(7, '2024-03-05', '10:01:00', 55.752, 37.62, 100, 30, 255, 9, 'NOP')"));
    PointListPanel panel(*monitor);
    monitor->btSelectClick();
    ASSERT_TRUE(monitor->controller.waitIdle());
    auto* list = panel.findChild<QListView*>(QStringLiteral("chPoints"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(panel.currentRow(), 0);
    // The selection has checked the newest row, 55.752, so this click removes it and leaves 55.751
    // in row 0 and 55.75 in row 1. The buttons are found by object name, so a rename in the panel
    // has to be made here too.
    panel.findChild<QToolButton*>(QStringLiteral("TeButton25"))->click();
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(countText, QStringLiteral("Сообщения:2"));
    panel.findChild<QToolButton*>(QStringLiteral("TeButton21"))->click();
    EXPECT_EQ(monitor->points.checkedPointIndexes().size(), 2u);
    panel.findChild<QToolButton*>(QStringLiteral("TeButton24"))->click();
    EXPECT_TRUE(monitor->points.checkedPointIndexes().empty());
    // The selection may have centred the map already; clearing leaves only the button's own call
    // to count.
    centred.clear();
    // The index comes from monitor->points, so the list has to show that model directly, with no
    // proxy between them.
    list->setCurrentIndex(monitor->points.index(1));
    panel.findChild<QToolButton*>(QStringLiteral("btLook"))->click();
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0].second, 55.75);
}

TEST(PeriodPickers, KeepsThePeriodAndThePickersInStep)
{
    // Declared first and so destroyed last; it owns the four editors through Qt's parent link.
    QWidget host;
    auto* bd = new QDateEdit(&host);
    auto* bt = new QTimeEdit(&host);
    auto* ed = new QDateEdit(&host);
    auto* et = new QTimeEdit(&host);
    bt->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    et->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    PeriodControls period;
    PeriodPickers pickers(period, bd, bt, ed, et, &host);
    const double now = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    // With now at 14:30 this is expected to give the hour before it, 13:30 to 14:30. It is called
    // on the period alone; show() then carries the values to the editors.
    period.reset_time(2, 0, now);
    pickers.show();
    EXPECT_EQ(bd->date(), QDate(2024, 3, 5));
    EXPECT_EQ(bt->time(), QTime(13, 30, 0));
    EXPECT_EQ(et->time(), QTime(14, 30, 0));
    ed->setDate(QDate(2024, 3, 7));
    // The other direction: a date set in the editor reaches the period without a further call.
    EXPECT_EQ(period.endDate, EncodeDate(2024, 3, 7));
    pickers.pmEnd->actions().at(0)->trigger();  // "Конец суток"
    EXPECT_EQ(et->time(), QTime(23, 59, 59));
    // The test creates no tool button itself, so a match shows that the pickers added one under
    // host.
    EXPECT_NE(host.findChild<QToolButton*>(QStringLiteral("btdate1")), nullptr);
    EXPECT_EQ(pickers.pmBegin->actions().at(0)->text(), QStringLiteral("Начало суток"));
}

}  // namespace
}  // namespace corvane
