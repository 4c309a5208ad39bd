// Closing a dock panel over the real main window: the map is laid out again
// once, a second later, and the timer that does it stops by itself.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"
#include "tests/support/main_window_controls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

void runEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

TEST(MapPanelsWiringTest, ClosingADockPanelRedrawsTheMapOnceASecondLater)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.settings.autoLoadTiles = false;
    app.settings.mapRasterCache = false;
    createAllWindows(app, {});
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    app.session.formsCreated = true;
    app.session.busy = false;
    auto wiring = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/'));
    form1->resize(1000, 700);
    form1->show();
    form1->setPanelOpen(ui(form1).paBookMarks, true);
    form1->setPanelOpen(ui(form1).paGPS, true);
    runEventsFor(1300);  // whatever the opening started has run out
    ASSERT_FALSE(wiring->Timer1()->isActive());

    const int before = wiring->map.redrawCount();
    emit ui(form1).panels->tabCloseRequested(ui(form1).panels->indexOf(ui(form1).paBookMarks));
    EXPECT_TRUE(wiring->Timer1()->isActive());
    const int atClose = wiring->map.redrawCount();
    EXPECT_GE(atClose, before);
    runEventsFor(1300);
    EXPECT_FALSE(wiring->Timer1()->isActive()) << "one redraw, not one every second";
    EXPECT_GT(wiring->map.redrawCount(), atClose);
    const int after = wiring->map.redrawCount();
    runEventsFor(1200);
    EXPECT_EQ(wiring->map.redrawCount(), after);

    // The last panel takes the dock with it: the same once more.
    emit ui(form1).panels->tabCloseRequested(ui(form1).panels->indexOf(ui(form1).paGPS));
    EXPECT_TRUE(wiring->Timer1()->isActive());
    form1->hide();
}

}  // namespace
}  // namespace corvane
