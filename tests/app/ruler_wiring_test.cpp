// The ruler in the running program: its two buttons in the "Измерения"
// group, clicks on the real map view, the popup menu that follows the
// buttons and the deletion of points. The same test runs again on a virtual
// X display, with real window-system events.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"
#include "tests/support/test_caps.h"
#include "tests/support/virtual_display.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QWindow>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {


// The ruler's pure green (the centre marker's green is darker).
bool isLineGreen(QRgb c) { return qGreen(c) > 230 && qRed(c) < 30 && qBlue(c) < 30; }

// A mouse event to the view as the window system delivers it.
void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    QCoreApplication::processEvents();
}

void hoverAndClick(QWidget* w, QPoint p)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

bool waitExposed(QWidget* w)
{
    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (!(w->windowHandle() && w->windowHandle()->isExposed())) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int greenPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isLineGreen(image.pixel(x, y));
    return n;
}

TEST(RulerOnTheMap, ButtonsClicksMenuAndDeletionOnTheRealView)
{
    if (qEnvironmentVariableIsSet(test::kExpectPlatform)) {
        ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    }
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.settings.autoLoadTiles = false;
    app.settings.mapRasterCache = false;
    app.settings.mapAnimation = false;
    app.settings.scaleExtraInfo = false;  // its coordinates are green text
    createAllWindows(app, {});
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    app.session.formsCreated = true;
    app.session.busy = false;
    MapWiring wiring(app, *form1, dir.path() + QLatin1Char('/'));
    wiring.map.curLon = 37.6;
    wiring.map.curLat = 55.7;
    wiring.map.curZoom = 10;
    form1->resize(1100, 760);
    form1->show();
    ASSERT_TRUE(waitExposed(form1));
    MapView* view = wiring.view();
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->width(), 500);
    ASSERT_GT(view->height(), 300);
    wiring.map.setViewSize(view->size());
    wiring.map.refresh_screen();

    // The map's own green (the centre marker) before measuring.
    const int base = greenPixels(wiring.map.image());
    MapControls* c = wiring.controls();
    ASSERT_NE(c->btRuler, nullptr);
    ASSERT_NE(c->btArea, nullptr);
    auto* group = qobject_cast<QGroupBox*>(c->btRuler->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Измерения"));
    EXPECT_EQ(c->btRuler->text(), QStringLiteral("Измерение расстояний"));
    EXPECT_EQ(c->btArea->text(), QStringLiteral("Измерение площади"));
    EXPECT_EQ(c->pictureMenu(), c->pmMain);

    // The map stays put while measuring: navigation off.
    c->btNavigation[0]->click();
    ASSERT_FALSE(wiring.mouse.navigation[0]);
    c->btRuler->click();
    EXPECT_TRUE(c->btRuler->isChecked());
    EXPECT_TRUE(wiring.mouse.ruler);
    EXPECT_EQ(c->pictureMenu(), c->pmRuler);
    const double lon = wiring.map.curLon;
    const double lat = wiring.map.curLat;

    const QPoint clicks[] = {{120, 100}, {420, 140}, {260, 280}};
    for (const QPoint& p : clicks)
        hoverAndClick(view, p);
    ASSERT_EQ(wiring.measure.rulerPoints.size(), 3u);
    EXPECT_EQ(wiring.map.curLon, lon);
    EXPECT_EQ(wiring.map.curLat, lat);
    const int drawn = greenPixels(wiring.map.image()) - base;
    EXPECT_GT(drawn, 400) << "the dotted polyline with its labels";
    // What the window shows is that picture.
    EXPECT_GT(greenPixels(view->grab().toImage()) - base, 400);

    // The area keeps the points and draws the polyline without the labels.
    c->btArea->click();
    EXPECT_TRUE(c->btArea->isChecked());
    EXPECT_FALSE(c->btRuler->isChecked());
    EXPECT_EQ(wiring.measure.rulerPoints.size(), 3u);
    const int area = greenPixels(wiring.map.image()) - base;
    EXPECT_GT(area, 0);
    EXPECT_LT(area, drawn);

    // Both up: nothing drawn, the points kept and back with a button.
    c->btArea->click();
    EXPECT_FALSE(wiring.mouse.area);
    EXPECT_EQ(c->pictureMenu(), c->pmMain);
    EXPECT_EQ(greenPixels(wiring.map.image()), base);
    EXPECT_EQ(wiring.measure.rulerPoints.size(), 3u);
    c->btRuler->click();
    EXPECT_GT(greenPixels(wiring.map.image()) - base, 400);

    // "Удалить точку" until none is left; the last one leaves the map where it is.
    EXPECT_EQ(c->itDeleteRuler->text(), QStringLiteral("Удалить точку"));
    c->itDeleteRuler->trigger();
    c->itDeleteRuler->trigger();
    ASSERT_EQ(wiring.measure.rulerPoints.size(), 1u);
    const double keptLon = wiring.map.curLon;
    const double keptLat = wiring.map.curLat;
    c->itDeleteRuler->trigger();
    EXPECT_TRUE(wiring.measure.rulerPoints.empty());
    EXPECT_EQ(wiring.map.curLon, keptLon);
    EXPECT_EQ(wiring.map.curLat, keptLat);
    EXPECT_EQ(greenPixels(wiring.map.image()), base);
    form1->hide();
}

TEST(RulerOnTheMap, UnderXvfb)
{
    test::runAgainUnderXvfb(QStringLiteral("RulerOnTheMap.ButtonsClicksMenuAndDeletionOnTheRealView"), 1, 120000);
}

}  // namespace
}  // namespace corvane
