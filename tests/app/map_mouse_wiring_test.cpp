// The mouse on the map in the running program: the map wiring is the
// mouse's view, so a release shows its coordinates in the status bar at
// once and a press greys the security program's acknowledgement item.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "map/windows/map_controls.h"
#include "shell/app.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(MapMouseWiring, ReleaseShowsItsCoordinatesAndPressGreysTheAcknowledgement)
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
    wiring.map.curLon = 37.6;
    wiring.map.curLat = 55.7;
    wiring.map.curZoom = 6;
    wiring.map.setViewSize(QSize(600, 400));
    EXPECT_TRUE(wiring.mouse.parts.view) << "the map wiring is the mouse's view";

    QAction* ack = wiring.controls()->itKvitMessHalvorn;
    ASSERT_NE(ack, nullptr);
    ack->setEnabled(true);
    wiring.mouse.ImageMouseDown(MouseButton::Right, 100, 80);
    EXPECT_FALSE(ack->isEnabled());
    wiring.mouse.ImageMouseUp(MouseButton::Right, 100, 80);
    ASSERT_NE(app.frame(), nullptr);
    const QString shown = app.frame()->statusText(StatusPanel::Coordinates);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, wiring.mouse.coordText(wiring.mouse.clickLon, wiring.mouse.clickLat));
}

}  // namespace
}  // namespace corvane
