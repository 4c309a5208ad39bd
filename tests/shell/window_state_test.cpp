// The window state: settings written into the controls and the layout
// captured back, over a table of controls standing in for the windows.
#include <gtest/gtest.h>

#include <QRect>
#include <QVariant>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "shell/rights_blob.h"
#include "shell/settings_catalogue.h"
#include "shell/settings_values.h"
#include "shell/window_state.h"

namespace corvane {
namespace CORVANE_TU {

// Every control exists; a control never written reads as missing.
// The window state's parts over plain function fields a test fills; an
// empty one does nothing (a right counts as granted, the centre stays).
struct WindowStateCalls {
    std::function<void(double lon, double lat, int zoom)> setMapCentre;
    std::function<void(double* lon, double* lat, int* zoom)> mapCentre;
    std::function<void()> restoreMapSwitches;
    std::function<void(int zoom)> restoreZoom;
    std::function<bool(Right right)> allowed;
    std::function<void()> clearMapImage;
    std::function<void(bool hold)> holdBookmarkBoxes;
};

// One object plays both interfaces, and parts() hands out its address twice. It must therefore
// outlive every WindowState built from it. Each override forwards to its function field if a test
// has filled it.
class FakeWindowStateParts : public WindowStateHost, public WindowStateBookmarks {
public:
    WindowStateCalls calls;
    WindowStateParts parts() { return WindowStateParts{this, this}; }

    void setMapCentre(double lon, double lat, int zoom) override
    {
        if (calls.setMapCentre)
            calls.setMapCentre(lon, lat, zoom);
    }
    void mapCentre(double* lon, double* lat, int* zoom) override
    {
        if (calls.mapCentre)
            calls.mapCentre(lon, lat, zoom);
    }
    void restoreMapSwitches() override
    {
        if (calls.restoreMapSwitches)
            calls.restoreMapSwitches();
    }
    void restoreZoom(int zoom) override
    {
        if (calls.restoreZoom)
            calls.restoreZoom(zoom);
    }
    bool allowed(Right right) override { return !calls.allowed || calls.allowed(right); }
    void clearMapImage() override
    {
        if (calls.clearMapImage)
            calls.clearMapImage();
    }
    void holdBookmarkBoxes(bool hold) override
    {
        if (calls.holdBookmarkBoxes)
            calls.holdBookmarkBoxes(hold);
    }
};

// Keeps everything in maps keyed by window and control name, so a test can look at the state after
// a restore or change it before a capture. The control kind is ignored: read returns the very
// QVariant that was written, so a number stored as text stays text.
class FakeControls : public WindowControls {
public:
    using Key = std::pair<QString, QString>;

    void write(const QString& window, const QString& control, ControlKind,
               const QVariant& value) override
    {
        values[{window, control}] = value;
    }
    QVariant read(const QString& window, const QString& control, ControlKind) const override
    {
        const auto it = values.find({window, control});
        return it == values.end() ? QVariant() : it->second;
    }
    void setEnabled(const QString& window, const QString& control, bool e) override
    {
        enabled[{window, control}] = e;
    }
    void setVisible(const QString& window, const QString& control, bool v) override
    {
        visible[{window, control}] = v;
    }
    void runHandler(const QString& window, const QString& control) override
    {
        // The order of the calls is kept, because some handlers have to run before other controls
        // are filled.
        handlers.push_back(window + "." + control);
        // Imitates the one handler with an effect the tests depend on: it closes the alarm panel
        // and keeps its width.
        if (control == QLatin1String("paAlarm"))
            panels["paAlarm"] = {false, panels["paAlarm"].second};
    }
    void setDockPanel(const QString& panel, bool open, int width) override
    {
        panels[panel] = {open, width};
    }
    QVariant dockPanelOpen(const QString& panel) const override
    {
        const auto it = panels.find(panel);
        // A panel never set gives an invalid QVariant, which is different from one that was set to
        // closed.
        return it == panels.end() ? QVariant() : QVariant(it->second.first);
    }
    QVariant dockPanelWidth(const QString& panel) const override
    {
        const auto it = panels.find(panel);
        return it == panels.end() ? QVariant() : QVariant(it->second.second);
    }
    QRect windowGeometry(const QString& window) const override
    {
        // Thrown before the lookup, so a test can break a capture at a chosen window even when
        // that window has a geometry.
        if (window == failingWindow)
            throw std::runtime_error("window gone");
        const auto it = geometry.find(window);
        return it == geometry.end() ? QRect() : it->second;
    }
    void setWindowGeometry(const QString& window, const QRect& g) override { geometry[window] = g; }
    // Adds an entry per call and leaves the geometry alone. The size of the list thus counts the
    // calls, and tests can still read the rectangle the window was given.
    void setWindowMaximized(const QString& window) override { maximized.push_back(window); }
    // A window is maximised from the restore's call on.
    bool windowMaximized(const QString& window) const override
    {
        return std::find(maximized.begin(), maximized.end(), window) != maximized.end();
    }
    void setWindowVisible(const QString& window, bool v) override { windowVisible[window] = v; }
    std::vector<QRect> screens() const override { return screenList; }
    void setRibbonExpanded(bool expanded) override { ribbonExpanded = expanded; }

    // The last enabled or visible state set; none when never set.
    std::optional<bool> isEnabled(const char* window, const char* control) const
    {
        const auto it = enabled.find({QString::fromLatin1(window), QString::fromLatin1(control)});
        // None and false stay apart, so a test expecting false fails when the control was never
        // touched at all.
        return it == enabled.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    std::optional<bool> isVisible(const char* window, const char* control) const
    {
        const auto it = visible.find({QString::fromLatin1(window), QString::fromLatin1(control)});
        return it == visible.end() ? std::nullopt : std::optional<bool>(it->second);
    }

    QVariant value(const char* window, const char* control) const
    {
        // The kind passed here has no effect, since read ignores it; this helper therefore works
        // for edits, spin boxes and check boxes alike.
        return read(QString::fromLatin1(window), QString::fromLatin1(control), ControlKind::Check);
    }

    std::map<Key, QVariant> values;
    std::map<Key, bool> enabled;
    std::map<Key, bool> visible;
    std::vector<QString> handlers;
    std::map<QString, std::pair<bool, int>> panels;
    // These two windows have a size of their own from the start, since the restore takes only part
    // of their rectangle from the settings: the position, and for fmStatObjects the height too.
    // Form1 is absent, so its geometry is a null QRect until a restore places it.
    std::map<QString, QRect> geometry{{"fmStatObjects", QRect(0, 0, 300, 540)},
                                      {"pGPS", QRect(33, 147, 200, 120)}};
    std::map<QString, bool> windowVisible;
    std::vector<QString> maximized;
    // The first entry is the primary screen; a main window that was never placed goes there.
    std::vector<QRect> screenList{QRect(0, 0, 1920, 1080)};
    std::optional<bool> ribbonExpanded;
    // Names the window whose geometry query throws, to break off a capture halfway.
    QString failingWindow;
};

// Turns every catalogued setting into text under its row number. Settings of different types can
// then be compared in one loop, and a difference can be reported by row and name.
std::map<int, QString> allTexts(const Settings& s)
{
    std::map<int, QString> out;
    for (const SettingEntry& e : settingsCatalogue())
        out[e.row] = settingText(s, e);
    return out;
}

// Joins the settings, the fake controls and the fake parts. The map is reduced to three numbers
// that the hooks write and read back, so a centre set by a restore is what a later capture finds.
class WindowStateTest : public ::testing::Test {
protected:
    WindowStateTest()
    {
        hooks.setMapCentre = [this](double lon, double lat, int z) {
            lon_ = lon;
            lat_ = lat;
            zoom_ = z;
            ++centreSets;
        };
        hooks.mapCentre = [this](double* lon, double* lat, int* z) {
            *lon = lon_;
            *lat = lat_;
            *z = zoom_;
        };
        // Replaces the default of granting everything: only rights in the set count, and a test
        // may change the set between two restores.
        hooks.allowed = [this](Right right) { return rights.count(right) > 0; };
        hooks.clearMapImage = [this] { ++clears; };
    }

    void restoreAll(WindowState& w)
    {
        // The map centre goes first because restoreControls can store the map's present centre in
        // the settings; the saved one has to be on the map by then.
        w.restoreMapCentre();
        w.restoreControls();
        w.restoreWindow();
        w.restoreShifts();
        w.restoreViewSwitches();
        w.restoreBookmarkBoxes();
    }

    // Settings that differ from the defaults and agree with each other.
    static Settings sample()
    {
        // The values must not contradict each other, or the restore would correct them and the
        // round trip would differ. The alarm panel is open with alarms in use, the rasters panel
        // is wider than its minimum of 220, the GPS filter is on with filters unlocked, and the
        // editor's two flags agree.
        Settings s;
        s.savedCenterLon = 37.6;
        s.savedCenterLat = 55.75;
        s.savedZoom = 11;
        s.mainWindowLeft = 40;
        s.mainWindowTop = 30;
        s.mainWindowWidth = 1200;
        s.mainWindowHeight = 800;
        s.bookmarksPanelOpen = true;
        s.bookmarksPanelWidth = 260;
        s.rastersPanelOpen = true;
        s.rastersPanelWidth = 240;
        s.editorPanelOpen = true;
        s.editorPanelRestore = true;
        s.editorPanelWidth = 230;
        s.useAlarms = true;
        s.alarmsPanelOpen = true;
        s.alarmsPanelWidth = 300;
        s.instrumentsShown = false;
        s.instrumentsPanelLeft = 70;
        s.instrumentsPanelTop = 90;
        s.statusBoardShown = true;
        s.statusBoardLeft = 500;
        s.statusBoardTop = 20;
        s.statusBoardHeight = 400;
        s.allObjectsMode = true;
        s.bookmarkLabels = false;
        s.gpsFilterOn = true;
        s.lockFilters = false;
        s.infoCourse = true;
        s.proxyPort = 3128;
        // Lies above the range of a 32-bit integer (at most 4294967295), so a conversion through
        // int on the way to the edit or back would show up.
        s.lastMessageId = 9000000000LL;
        s.toolbarExpanded = false;
        return s;
    }

    FakeWindowStateParts fake;
    // A reference into fake, so fake has to be declared before it.
    WindowStateCalls& hooks = fake.calls;
    FakeControls controls;
    // The editor's right is granted by default because sample() has that panel open; without it
    // the restore would keep the panel closed.
    std::set<Right> rights{RightGraphicEditor};
    // The start view of the map, before any saved centre is applied. Tests recognise an untouched
    // map by 60, 55 and zoom 18.
    double lon_ = 60;
    double lat_ = 55;
    int zoom_ = 18;
    int centreSets = 0;
    int clears = 0;
};

TEST_F(WindowStateTest, RestoreThenCaptureLeavesEverySettingUnchanged)
{
    Settings s = sample();
    // Has to be taken before the restore, which itself may change settings.
    const std::map<int, QString> before = allTexts(s);
    WindowState w(s, controls, fake.parts());
    restoreAll(w);
    w.get_pos_windows();
    const std::map<int, QString> after = allTexts(s);
    for (const auto& [row, text] : before)
        EXPECT_EQ(after.at(row), text) << "row " << row << " " << settingByRow(row)->name;
    // The centre is set once in the whole sequence; a second call would mean that a later step
    // moves the map again.
    EXPECT_EQ(centreSets, 1);
    EXPECT_EQ(controls.ribbonExpanded, std::optional<bool>(false));
}

TEST_F(WindowStateTest, ControlsShowTheirSettings)
{
    Settings s = sample();
    s.coordFormat = 2;
    s.soundOn = false;
    s.settlementRadiusKm = 12.5;
    WindowState w(s, controls, fake.parts());
    w.restoreControls();
    EXPECT_EQ(controls.value("fmSetGPS", "chAngle"), QVariant(true));
    EXPECT_EQ(controls.value("fmOptions", "edProxyPort"), QVariant(QStringLiteral("3128")))
        << "integers in edits are decimal text";
    EXPECT_EQ(controls.value("fmOptions", "edCount"), QVariant(QStringLiteral("9000000000")));
    EXPECT_EQ(controls.value("fmOptions", "edSatellite"), QVariant(s.googleSatUrl));
    EXPECT_EQ(controls.value("fmOptions", "spFltSpeed2").toInt(), s.filter2MaxSpeed);
    EXPECT_EQ(controls.value("fmSetGPS", "rbg2"), QVariant(true));
    EXPECT_EQ(controls.value("fmSetGPS", "rbg1"), QVariant(false));
    EXPECT_EQ(controls.value("fmSetGPS", "spContr2").toInt(), 12) << "Round(12.5) to even";
    EXPECT_EQ(controls.value("Form1", "btSound").toInt(), 9);
    EXPECT_EQ(controls.value("Form1", "itDopInfo"), QVariant(s.scaleExtraInfo));
    // The status board opens where it was.
    EXPECT_EQ(controls.geometry["fmStatObjects"], QRect(500, 20, 300, 400));
    EXPECT_TRUE(controls.windowVisible["fmStatObjects"]);
    // The satellite-filter groups' handlers run before the presets are filled.
    ASSERT_FALSE(controls.handlers.empty());
    EXPECT_EQ(controls.handlers[0], QStringLiteral("fmOptions.chFltSat1"));
}

TEST_F(WindowStateTest, NoSavedCentreKeepsTheStartView)
{
    Settings s;
    // 255 lies outside the longitudes from -180 to 180, so it can mark "no centre saved" without
    // clashing with a real place.
    ASSERT_EQ(s.savedCenterLon, 255.0);
    WindowState w(s, controls, fake.parts());
    w.restoreMapCentre();
    EXPECT_EQ(centreSets, 0);
    w.restoreControls();
    // Once the controls are restored the marker is gone, so a later start would find a real
    // centre.
    EXPECT_EQ(s.savedCenterLon, 60.0) << "the saved centre takes the current one";
    EXPECT_EQ(s.savedZoom, 18);
}

TEST_F(WindowStateTest, RastersPanelOpensAtLeast220Wide)
{
    Settings s = sample();
    // 195 is below the least width for an open rasters panel. The restore has to raise both the
    // panel and the setting to 220, so that the capture afterwards reads the same number back.
    s.rastersPanelWidth = 195;
    WindowState w(s, controls, fake.parts());
    w.restoreControls();
    EXPECT_EQ(controls.panels["paGlue"], std::make_pair(true, 220));
    EXPECT_EQ(s.rastersPanelWidth, 220);
    w.get_pos_windows();
    EXPECT_EQ(s.rastersPanelWidth, 220);
    // A closed rasters panel keeps its narrow width.
    Settings c = sample();
    c.rastersPanelOpen = false;
    c.rastersPanelWidth = 195;
    // Same width as before, but closed: the minimum applies only when the panel is opened, and the
    // setting must stay at 195.
    WindowState(c, controls, fake.parts()).restoreControls();
    EXPECT_EQ(c.rastersPanelWidth, 195);
}

TEST_F(WindowStateTest, LockedFiltersComeUpOffAndDisabled)
{
    Settings s = sample();
    // Two settings that contradict each other: the lock wins. The filter is switched off in the
    // settings too, not just on the button, and a capture must not bring it back.
    s.lockFilters = true;
    s.gpsFilterOn = true;
    WindowState w(s, controls, fake.parts());
    w.restoreControls();
    EXPECT_FALSE(s.gpsFilterOn);
    EXPECT_EQ(controls.value("Form1", "btFilterGps"), QVariant(false));
    EXPECT_EQ(controls.isEnabled("Form1", "btFilterGps"), false);
    w.get_pos_windows();
    EXPECT_FALSE(s.gpsFilterOn);
}

TEST_F(WindowStateTest, WithoutAlarmsTheAlarmPanelStaysClosed)
{
    Settings s = sample();
    // The saved flag says open while alarms are not in use. The restore must follow the latter,
    // and the capture then clears the flag.
    s.useAlarms = false;
    s.alarmsPanelOpen = true;
    WindowState w(s, controls, fake.parts());
    w.restoreControls();
    for (const char* b : {"btAlarm", "btAlarm_2", "btAlarm_3"}) {
        EXPECT_EQ(controls.value("Form1", b), QVariant(false)) << b;
        EXPECT_EQ(controls.isEnabled("Form1", b), false) << b;
    }
    // The panel is closed through its own handler, which the fake imitates in runHandler. One call
    // is expected, as the handler may do more than close the panel.
    EXPECT_EQ(std::count(controls.handlers.begin(), controls.handlers.end(), QStringLiteral("Form1.paAlarm")), 1);
    EXPECT_FALSE(controls.panels["paAlarm"].first);
    w.get_pos_windows();
    EXPECT_FALSE(s.alarmsPanelOpen);
}

TEST_F(WindowStateTest, EditorPanelOpensOnlyWithItsRightAndIsCapturedAsItIsNow)
{
    Settings s = sample();
    // Drops the right that the fixture grants, although the settings ask for an open editor.
    rights.clear();
    WindowState w(s, controls, fake.parts());
    w.restoreControls();
    EXPECT_FALSE(controls.panels["paGrObjects"].first) << "no right: the editor stays closed";

    // The same WindowState is used again, so the right must be asked for at each restore and not
    // remembered. The refusal before must also have left the saved wish in place, or nothing would
    // open now.
    rights.insert(RightGraphicEditor);
    w.restoreControls();
    EXPECT_TRUE(controls.panels["paGrObjects"].first);

    // The user closes the editor; the open flag in the settings still says
    // open. The capture takes the panel as it is now, not the older flag.
    controls.panels["paGrObjects"].first = false;
    s.editorPanelOpen = true;
    w.get_pos_windows();
    // Both flags follow the panel's present state. Had the older open flag been copied into the
    // restore flag, the editor would come back although the user had closed it.
    EXPECT_FALSE(s.editorPanelRestore);
    EXPECT_FALSE(s.editorPanelOpen);
    // And reopened: one capture is enough for the next start.
    controls.panels["paGrObjects"].first = true;
    w.get_pos_windows();
    EXPECT_TRUE(s.editorPanelRestore);
}

TEST_F(WindowStateTest, DependentStatesOfTheDialogs)
{
    Settings s = sample();
    // Priority 0 selects neither rb1 nor rb2, unlike a usual pair of radio buttons where one is
    // set. The value 2, tried at the end, selects rb2.
    s.ctrlPriority = 0;
    s.ctrlByBookmarks = false;
    s.ctrlRecentOnly = false;
    s.useEmbeddedServer = true;
    s.proxyAuth = false;
    s.useHalvorn = false;
    s.showPlayer = true;
    WindowState w(s, controls, fake.parts());
    w.restoreControls();
    EXPECT_EQ(controls.value("fmSetGPS", "rb1"), QVariant(false));
    EXPECT_EQ(controls.value("fmSetGPS", "rb2"), QVariant(false));
    // A missing entry would not pass here: the restore has to disable the control explicitly,
    // whatever state it had before.
    EXPECT_EQ(controls.isEnabled("fmSetGPS", "rbb1"), false);
    EXPECT_EQ(controls.value("fmSetGPS", "rbPoints1"), QVariant(true));
    EXPECT_EQ(controls.isEnabled("fmSetGPS", "spPoints"), false);
    EXPECT_EQ(controls.isVisible("fmOptions", "edHost_Port"), false);
    EXPECT_EQ(controls.isEnabled("fmOptions", "edProxyUser"), false);
    EXPECT_EQ(controls.isVisible("Form1", "btHalvorn"), false);
    EXPECT_EQ(controls.isVisible("Form1", "paPlayer"), true);
    s.ctrlPriority = 2;
    // The WindowState works on s itself and not on a copy, so the new priority takes effect with
    // the next restore.
    w.restoreControls();
    EXPECT_EQ(controls.value("fmSetGPS", "rb2"), QVariant(true));
}

TEST_F(WindowStateTest, ShiftsViewSwitchesAndBookmarkBoxes)
{
    Settings s = sample();
    s.shift2On = true;
    s.shiftCtrlPoint1On = false;
    s.scrollButtons = false;
    s.showSelectedBookmarks = true;
    QList<bool> holds;
    // Records each hold and release in order. The boxes are to be held once and released once; a
    // missing release would leave them held after the restore.
    hooks.holdBookmarkBoxes = [&](bool h) { holds << h; };
    WindowState w(s, controls, fake.parts());
    w.restoreShifts();
    EXPECT_EQ(controls.value("Form1", "dtB2").toDouble(), s.shift2Start);
    // The fields of a shift follow its switch: shift 2 is on, so its end can be edited, while
    // those belonging to the first shift are disabled.
    EXPECT_EQ(controls.isEnabled("Form1", "dtE2"), true);
    EXPECT_EQ(controls.isEnabled("Form1", "dtE1"), false);
    EXPECT_EQ(controls.isEnabled("Form1", "cbContr1"), false);
    w.restoreViewSwitches();
    EXPECT_EQ(controls.value("Form1", "btAll_3"), QVariant(true));
    // One setting drives both the scroll bar's visibility and its menu item, so the two cannot
    // disagree after a restore.
    EXPECT_EQ(controls.isVisible("Form1", "sbHor"), false);
    EXPECT_EQ(controls.value("Form1", "itScroll"), QVariant(false));
    // The map image is cleared once for all view switches together, not once per switch.
    EXPECT_EQ(clears, 1);
    w.restoreBookmarkBoxes();
    EXPECT_EQ(holds, QList<bool>({true, false}));
    EXPECT_EQ(controls.value("Form1", "chPoint2"), QVariant(true));
}

TEST_F(WindowStateTest, WindowGeometryIsKeptOnTheScreensThatExist)
{
    Settings s = sample();
    // Saved on a second monitor right of the first, which is gone now.
    s.mainWindowLeft = 2100;
    s.mainWindowTop = 100;
    WindowState w(s, controls, fake.parts());
    w.restoreWindow();
    // The saved left edge of 2100 lies beyond the only screen, which is 1920 wide. The window
    // moves left until its right edge fits, 1920 - 1200 = 720; top and size already fit and stay.
    EXPECT_EQ(controls.geometry["Form1"], QRect(1920 - 1200, 100, 1200, 800));
    EXPECT_EQ(controls.value("Form1", "btGPS"), QVariant(false));
    // The panel is hidden, yet it still gets its saved place, so it appears there when it is
    // switched on. Its size of 200 by 120 is its own.
    EXPECT_EQ(controls.geometry["pGPS"], QRect(70, 90, 200, 120));
}

TEST_F(WindowStateTest, MainWindowNeverPlacedFillsThePrimaryScreensAvailableArea)
{
    // The start data's place and size: the first start.
    Settings s;
    controls.screenList = {QRect(0, 0, 1366, 740), QRect(1366, 0, 1920, 1050)};
    WindowState w(s, controls, fake.parts());
    w.restoreWindow();
    // The first start fills the first screen of the list by geometry alone; the second, larger
    // screen is not chosen.
    EXPECT_EQ(controls.geometry["Form1"], QRect(0, 0, 1366, 740));


    // Saved once: kept (on the screen).
    s.mainWindowWidth = 1100;
    w.restoreWindow();
    // Changing the width is enough for the settings to count as saved. The height of 700 is still
    // that of the start data, so the window keeps 1100 by 700 and no longer fills the screen.
    EXPECT_EQ(controls.geometry["Form1"], QRect(0, 0, 1100, 700));
    EXPECT_TRUE(controls.maximized.empty());
}

// A window saved maximised (its frame at the area's corner, its inner size
// the area less the frame) opens maximised again, also on a smaller screen
// than it was saved on; one the user made smaller keeps its size.
TEST_F(WindowStateTest, MainWindowSavedMaximisedOpensMaximised)
{
    controls.screenList = {QRect(0, 0, 1366, 740), QRect(1366, 0, 1920, 1050)};
    // A window counts as maximised when it starts at a screen's corner and nearly fills the area
    // or exceeds it. On the 1366 by 740 screen a shortfall of 6 by 28 still passes as the frame's
    // share, while 66 in width or 140 in height does not. Sizes beyond the screen are cut to it:
    // 942 becomes 740.
    const struct {
        QRect saved;
        QRect placed;
        bool maximised;
    } cases[] = {
        {QRect(0, 0, 1366, 719), QRect(0, 0, 1366, 719), true},          // openbox's maximised laptop
        {QRect(0, 0, 1360, 712), QRect(0, 0, 1360, 712), true},          // with borders
        {QRect(1366, 0, 1920, 1029), QRect(1366, 0, 1920, 1029), true},  // on the second screen
        {QRect(0, 0, 1366, 942), QRect(0, 0, 1366, 740), true},          // taller than the screen
        {QRect(0, 0, 1920, 1200), QRect(0, 0, 1366, 740), true},         // saved on a larger screen
        {QRect(0, 0, 1300, 719), QRect(0, 0, 1300, 719), false},         // narrower
        {QRect(0, 0, 1366, 600), QRect(0, 0, 1366, 600), false},         // lower
        {QRect(40, 30, 1300, 700), QRect(40, 30, 1300, 700), false},     // away from the corner
    };
    for (const auto& c : cases) {
        Settings s;
        s.mainWindowLeft = c.saved.left();
        s.mainWindowTop = c.saved.top();
        s.mainWindowWidth = c.saved.width();
        s.mainWindowHeight = c.saved.height();
        // The controls are shared by all cases; an entry left from an earlier one would make the
        // count wrong and Form1 read as maximised.
        controls.maximized.clear();
        WindowState w(s, controls, fake.parts());
        w.restoreWindow();
        EXPECT_EQ(controls.geometry["Form1"], c.placed) << c.saved.width() << "x" << c.saved.height();
        EXPECT_EQ(controls.maximized.size(), c.maximised ? 1u : 0u) << c.saved.width() << "x" << c.saved.height();
    }
}

// A window maximised on one screen, captured, and restored on another
// screen (a larger monitor, a smaller laptop, the second of two): it opens
// maximised on that screen, filling it; a window the user sized at the
// corner keeps its size.
TEST_F(WindowStateTest, MainWindowMaximisedOnOneScreenOpensMaximisedOnAnother)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 768)};
    const std::vector<QRect> monitor{QRect(0, 0, 1600, 1000)};
    const std::vector<QRect> two{QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1080)};
    // The saved heights lack 19 pixels for the frame, as in 768 - 19 = 749. After the first run's
    // capture, a maximised window must fill the area of the next screen. The third row shows it
    // without a change of screens: 1061 becomes the full 1080.
    const struct {
        const char* what;
        std::vector<QRect> savedOn;
        QRect saved;  // as the window was saved before, or placed
        std::vector<QRect> opensOn;
        bool maximised;
        QRect placed;
    } cases[] = {
        {"maximised laptop on a monitor", laptop, QRect(0, 0, 1366, 749), monitor, true, QRect(0, 0, 1600, 1000)},
        {"maximised monitor on a laptop", monitor, QRect(0, 0, 1600, 981), laptop, true, QRect(0, 0, 1366, 768)},
        {"maximised on the second screen", two, QRect(1366, 0, 1920, 1061), two, true, QRect(1366, 0, 1920, 1080)},
        {"sized at the corner", laptop, QRect(0, 0, 1300, 700), monitor, false, QRect(0, 0, 1300, 700)},
        {"sized and placed", laptop, QRect(30, 20, 1000, 600), monitor, false, QRect(30, 20, 1000, 600)},
    };
    for (const auto& c : cases) {
        Settings s;
        s.mainWindowLeft = c.saved.left();
        s.mainWindowTop = c.saved.top();
        s.mainWindowWidth = c.saved.width();
        s.mainWindowHeight = c.saved.height();
        // The run on the first screen: restored, then captured at its end.
        controls.screenList = c.savedOn;
        controls.maximized.clear();
        WindowState first(s, controls, fake.parts());
        first.restoreWindow();
        // The capture needs the maximised state that the restore has just set, so the list may be
        // cleared only after this call.
        first.get_pos_windows();
        // The next run, on the other screen.
        controls.screenList = c.opensOn;
        controls.maximized.clear();
        // Removes what the first run left behind; otherwise a second run that placed nothing could
        // pass with the old rectangle.
        controls.geometry.erase(QStringLiteral("Form1"));
        WindowState next(s, controls, fake.parts());
        next.restoreWindow();
        EXPECT_EQ(controls.maximized.size(), c.maximised ? 1u : 0u) << c.what;
        EXPECT_EQ(controls.geometry["Form1"], c.placed) << c.what;
    }
}

TEST(ClampToScreens, MovesAndShrinksOntoTheBestScreen)
{
    const std::vector<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const std::vector<QRect> one = {QRect(0, 0, 1366, 768)};
    struct Case {
        QRect saved;
        const std::vector<QRect>* screens;
        QRect expected;
    };
    // The screen with the largest overlap is chosen. In the third row the window covers x from
    // 1800 to 2600, 120 pixels on the first screen and 680 on the second, so it moves right to
    // 1920. A window overlapping no screen is still brought back, as the row at -5000 shows.
    const Case cases[] = {
        {QRect(100, 100, 800, 600), &two, QRect(100, 100, 800, 600)},       // fits: unchanged
        {QRect(2000, 50, 800, 600), &two, QRect(2000, 50, 800, 600)},       // on the second
        {QRect(1800, 50, 800, 600), &two, QRect(1920, 50, 800, 600)},       // mostly second
        {QRect(2000, 50, 800, 600), &one, QRect(1366 - 800, 50, 800, 600)},  // second gone
        {QRect(-5000, -5000, 800, 600), &one, QRect(0, 0, 800, 600)},       // far away
        {QRect(0, 0, 1920, 1200), &one, QRect(0, 0, 1366, 768)},            // too big
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampToScreens(c.saved, *c.screens), c.expected) << c.saved.x() << "," << c.saved.y();
    // With no screens known there is nothing to clamp to, and the rectangle comes back unchanged.
    EXPECT_EQ(clampToScreens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

TEST_F(WindowStateTest, AFailingCaptureKeepsWhatWasCopied)
{
    Settings s = sample();
    WindowState w(s, controls, fake.parts());
    // The restore fills the fake first, so the capture has values to read and each change below
    // can be told from the restored state.
    w.restoreMapCentre();
    w.restoreControls();
    controls.panels["paBookMarks"] = {true, 333};
    controls.geometry["fmStatObjects"] = QRect(1, 2, 3, 4);
    // The capture copies the dock panels before it asks for Form1's geometry, and the status board
    // and map centre only after that. The throw therefore splits the changes made here into those
    // that are saved and those that are not.
    controls.failingWindow = QStringLiteral("Form1");
    lon_ = 10;
    // The exception must end inside the capture, so that a failing window does not cost the
    // settings already copied.
    EXPECT_NO_THROW(w.get_pos_windows());
    EXPECT_EQ(s.bookmarksPanelWidth, 333) << "copied before the failure";
    EXPECT_EQ(s.statusBoardTop, 20) << "skipped after it";
    // The map now stands at 10; keeping 37.6 shows that the centre was not read after the failure.
    EXPECT_EQ(s.savedCenterLon, 37.6);
}

TEST(WindowStateTables, EveryBindingNamesItsWindowOnce)
{
    std::set<std::pair<std::string, std::string>> seen;
    // With two bindings for the same control, the later write would hide the earlier one, and a
    // capture would read one value into two settings. insert reports such a repeat through its
    // second member.
    for (const ControlBinding& b : controlBindings()) {
        const auto key = std::make_pair(std::string(b.window), b.control.toStdString());
        EXPECT_TRUE(seen.insert(key).second) << key.first << "." << key.second;
    }
    // A panel is listed in two tables, one for its binding and one for the order of capture, so
    // adding one means extending both. Only the lengths are compared here, not the names.
    EXPECT_EQ(dockPanelBindings().size(), 9u);
    EXPECT_EQ(dockPanelCaptureOrder().size(), 9u);
    // 3 presets of 17 controls each.
    int presets = 0;
    // Adds each bool as 0 or 1, which counts the controls whose names begin with spFlt and end in
    // 2, such as spFltSpeed2.
    for (const ControlBinding& b : controlBindings())
        presets += b.control.endsWith('2') && b.control.startsWith("spFlt");
    EXPECT_EQ(presets, 4);
}

}  // namespace
}  // namespace corvane
