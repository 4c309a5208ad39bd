// The mouse on the map in the running program: the map wiring is the
// mouse's view, so a release shows its coordinates in the status bar at
// once and a press greys the security program's acknowledgement item.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/object_tool_windows.h"
#include "geo/windows/tfmcomment.h"
#include "geo/windows/tfmpoints.h"
#include "map/projection.h"
#include "map/windows/tfminet.h"
#include "monitor/windows/tfmobjects.h"
#include "shell/window_set.h"
#include "app/startup.h"
#include "map/windows/map_controls.h"
#include "shell/app.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Drives the map's mouse handlers and the object tools' dialogs over the full window set, without
// real input events. Each test builds its own App with its log in a temporary folder and creates
// the windows before wiring anything to them. The two mouse tests put a MapWiring over Form1, give
// it a zoom and a view size, then call the press and release handlers in pairs and read the menu
// item or the status bar. The dialog test goes through ObjectToolWindows and answers the dialogs
// from zero-delay timers queued before the calls that open them.
TEST(MapMouseWiring, ReleaseShowsItsCoordinatesAndPressGreysTheAcknowledgement)
{
    // Declared before the App so that it is destroyed after it: the folder holding the log
    // outlives the App.
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    createAllWindows(app, {});
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    app.session.formsCreated = true;
    app.session.busy = false;
    MapWiring wiring(app, *form1, dir.path() + QLatin1Char('/'));
    wiring.map.curLon = 37.6;
    wiring.map.curLat = 55.7;
    wiring.map.curZoom = 6;
    wiring.map.setViewSize(QSize(600, 400));
    EXPECT_TRUE(wiring.mouse.parts.view) << "the map wiring is the mouse's view";

    QAction* ack = wiring.controls()->itKvitMessHalvorn;
    ASSERT_NE(ack, nullptr);
    // Enabled by hand first, so that the disabled state checked below can only come from the
    // press.
    ack->setEnabled(true);
    wiring.mouse.ImageMouseDown(MouseButton::Right, 100, 80);
    // Checked between press and release, so that it shows the effect of the press alone.
    EXPECT_FALSE(ack->isEnabled());
    wiring.mouse.ImageMouseUp(MouseButton::Right, 100, 80);
    ASSERT_NE(app.frame(), nullptr);
    const QString shown = app.frame()->statusText(StatusPanel::Coordinates);
    EXPECT_FALSE(shown.isEmpty());
    // No event loop runs after the release, so the text must already have been set within that
    // call.
    EXPECT_EQ(shown, wiring.mouse.coordText(wiring.mouse.clickLon, wiring.mouse.clickLat));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

// Two right clicks at x=300 pin the reach of a click: an event 7 pixels away enables the item, one
// 8 pixels away does not.
TEST(MapMouseWiring, ARightClickNearASecurityEventEnablesItsAcknowledgementInTheMenu)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    createAllWindows(app, {});
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    app.session.formsCreated = true;
    app.session.busy = false;
    MapWiring wiring(app, *form1, dir.path() + QLatin1Char('/'));
    wiring.map.curZoom = 10;
    wiring.map.setViewSize(QSize(600, 400));
    wiring.map.refresh_screen();
    // The mouse must look at the same objects instance, since the events below are put into
    // wiring.objects directly.
    EXPECT_EQ(wiring.mouse.parts.objects, &wiring.objects);
    EXPECT_EQ(wiring.measure.editor, &wiring.objects) << "the measuring buttons end the editor's tool";

    const auto lonLat = [&](int x, int y) {
        double lon = 0, lat = 0;
        // View coordinates become world pixels by adding the screen origin; the zoom of 10 here
        // must match curZoom above.
        calc_LonLat(wiring.map.screenOriginX() + x, wiring.map.screenOriginY() + y, 10,
                    app.settings.baseMapType, lon, lat);
        return std::pair(lon, lat);
    };
    QAction* ack = wiring.controls()->itKvitMessHalvorn;
    const auto [lon7, lat7] = lonLat(307, 200);
    // An event takes latitude first, while lonLat returns longitude first.
    wiring.objects.halvornEvents = {{float(lat7), float(lon7)}};
    wiring.mouse.ImageMouseDown(MouseButton::Right, 300, 200);
    wiring.mouse.ImageMouseUp(MouseButton::Right, 300, 200);
    EXPECT_TRUE(ack->isEnabled());
    const auto [lon8, lat8] = lonLat(308, 200);
    // Replaces the list, so the nearer event is gone. The item is still enabled from the previous
    // click, so this click has to disable it again.
    wiring.objects.halvornEvents = {{float(lat8), float(lon8)}};
    wiring.mouse.ImageMouseDown(MouseButton::Right, 300, 200);
    wiring.mouse.ImageMouseUp(MouseButton::Right, 300, 200);
    EXPECT_FALSE(ack->isEnabled());
}

TEST(MapMouseWiring, TheObjectToolsDialogsAreTheProgramsWindows)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    createAllWindows(app, {});
    ASSERT_NE(app.forms.fmObjects.data(), nullptr);
    ASSERT_NE(app.forms.fmComment.data(), nullptr);
    ASSERT_NE(app.forms.fmPoints.data(), nullptr);
    ASSERT_NE(app.forms.fmInet.data(), nullptr);
    ObjectToolWindows windows(app);

    // The choice: both texts listed, the second taken with OK.
    QTimer::singleShot(0, [&] {
        // Runs once chooseObject below lets events be processed. Rows count from 0, so row 1 is
        // the second text.
        app.forms.fmObjects->lbObjects->setCurrentRow(1);
        app.forms.fmObjects->buttons->button(QDialogButtonBox::Ok)->click();
    });
    int index = -1;
    ASSERT_TRUE(windows.chooseObject({QStringLiteral("Первый"), QStringLiteral("Второй")}, index));
    EXPECT_EQ(index, 1);
    // An exact count also shows that no other entries stand beside the two texts offered.
    EXPECT_EQ(app.forms.fmObjects->lbObjects->count(), 2);

    // The comment starts with the given text; Cancel gives nothing.
    QTimer::singleShot(0, [&] {
        // Checked while the dialog is being answered, before Cancel, so it sees the text the
        // dialog was opened with.
        EXPECT_EQ(app.forms.fmComment->edComment->text(), QStringLiteral("Заправка"));
        app.forms.fmComment->buttons->button(QDialogButtonBox::Cancel)->click();
    });
    QString text = QStringLiteral("Заправка");
    EXPECT_FALSE(windows.editComment(text));

    // The symbol: the chosen item's index and text.
    QTimer::singleShot(0, [&] {
        app.forms.fmPoints->lbStyle->setCurrentRow(1);
        app.forms.fmPoints->buttons->button(QDialogButtonBox::Ok)->click();
    });
    // Reset because the first choice left 1 here, which would let the check below pass even if
    // nothing were written.
    index = -1;
    ASSERT_TRUE(windows.choosePointSymbol(index, text));
    EXPECT_EQ(index, 1);
    // The comparison includes the trailing blanks, so a trimmed name would fail.
    EXPECT_EQ(text, QStringLiteral("AirportLarge       ")) << "the padded name of the type";

    // The browser gets the address.
    QTimer::singleShot(0, [&] { app.forms.fmInet->reject(); });
    windows.openLink(QStringLiteral("http://wikimapia.org/123"));
    EXPECT_EQ(app.forms.fmInet->edUrl->text(), QStringLiteral("http://wikimapia.org/123"));
}

}  // namespace
}  // namespace corvane
