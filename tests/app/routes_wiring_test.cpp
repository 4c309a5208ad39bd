// The laid routes in the whole program as its entry wires it, on a real
// database: the routes panel in its dock, laying a route with the mouse on
// the real map view, saving it, the layer drawing it once its box is ticked,
// and a route saved from the loaded track. The laying runs again on a
// virtual X display, with real window-system events.
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/primitives_wiring.h"
#include "app/routes_wiring.h"
#include "app/wired_program.h"
#include "geo/route_store.h"
#include "geo/windows/editor_panel.h"
#include "geo/windows/routes_editor.h"
#include "geo/windows/routes_panel.h"
#include "geo/windows/tfmaddr.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "shell/windows/tfmoptions.h"
#include "monitor/gps_point.h"
#include "tests/app/wired_run.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"
#include "tests/support/virtual_display.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

namespace corvane {
using test::ui;
namespace CORVANE_TU {


// Drives the laid routes through the whole wired program: each test starts it against a database,
// opens the routes panel and acts through the real buttons, tree and map view. Mouse events go to
// the view, the clicked points gather in the draft, the panel's add button saves them through the
// editor, and the result is read back from the laidroutes table, the panel and the colours in the
// map picture. Saving and re-reading run over the event loop, so a test waits until the editor is
// no longer waiting before it queries or looks up a node. The dialog runner must be set before the
// click that raises the dialog.
struct WiredRun : test::WiredRun {
    using test::WiredRun::WiredRun;
    // Both accessors reach through the wired program, so the tests assert started() before they
    // use either.
    RoutesWiring& routes() { return wired->routes(); }
    RoutesPanel& panel() { return *routes().panel(); }
};

// The base class supplies the server that every test hands to its own WiredRun.
class RoutesWholeProgram : public test::ProgramDatabaseTest {
protected:
    RoutesWholeProgram() : ProgramDatabaseTest(QStringLiteral("rts")) {}
};

// Sends the event synchronously, then drains the queue so that work the handler posted has run
// before the caller looks at the outcome. The held buttons are the state after the event, as Qt
// defines it: the left button on a press, none on its release.
void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    QCoreApplication::processEvents();
}

// The move comes first because a real pointer reaches a spot before it presses there, and a view
// that tracks the cursor needs its new position.
void hoverAndClick(QWidget* w, QPoint p)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Runs the event loop until the window system has shown the window. The window handle can be null
// until the native window exists, so it is tested again on each turn. Returns false once the
// deadline passes, which lets the caller fail instead of hanging.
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

// Pixels close to a pure colour.
int pixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Each channel may differ by at most 29, so qRgb(0, 0, 226) still counts as blue while
            // qRgb(0, 0, 225) does not. The comparison yields 0 or 1, which is added to the count.
            const QRgb c = image.pixel(x, y);
            n += std::abs(qRed(c) - qRed(colour)) < 30 && std::abs(qGreen(c) - qGreen(colour)) < 30
                 && std::abs(qBlue(c) - qBlue(colour)) < 30;
        }
    return n;
}

// The dialogs answered: the route dialog gets a name and OK.
void answerRouteDialog(RoutesWiring& routes, const QString& name)
{
    // The name is captured by value because the runner is called after this function has returned.
    // The dialog is filled in and its button handler called directly, with no event loop of its
    // own.
    routes.editor()->setDialogRunner([name](QDialog* d) {
        if (auto* r = qobject_cast<TfmAddR*>(d)) {
            r->edName->setText(name);
            r->TeButton1Click();
            return r->result();
        }
        // Any other dialog is refused. The cast keeps the lambda's two return types the same, int.
        return int(QDialog::Rejected);
    });
}

// Follows one route from mouse clicks to its row in the table and back onto the map. The pixel
// checks compare against a count taken just before, so the map's own blue and red do not matter.
TEST_F(RoutesWholeProgram, LayingThreePointsAndSavingDrawsTheRouteOnceItsBoxIsTicked)
{
    // With the variable set, the run must be on the named platform; otherwise a repeat on another
    // display could pass without testing it.
    if (qEnvironmentVariableIsSet(test::kExpectPlatform)) {
        ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    }
    WiredRun run(server, [](test::WiredRun& r) {
        r.app.settings.mapAnimation = false;
        r.app.settings.scaleExtraInfo = false;
        // Settings colours keep blue in the high byte and red in the low one, the reverse of QRgb:
        // 0xFF0000 here is matched by qRgb(0, 0, 255) below.
        r.app.settings.newRouteColor = 0xFF0000;  // blue: the route being laid
        r.app.settings.newRouteWidth = 3;
        r.app.settings.routeWidth = 3;
    });
    ASSERT_TRUE(run.started());
    MapWiring& map = run.wired->map();
    run.form1->resize(1100, 760);
    ASSERT_TRUE(waitExposed(run.form1));
    ui(run.form1).btLaidRoutes->click();
    EXPECT_TRUE(run.form1->isPanelOpen(ui(run.form1).paLaidRoutes));
    RoutesPanel& panel = run.panel();
    EXPECT_EQ(panel.parentWidget(), ui(run.form1).paLaidRoutes);
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 10;
    // The size is read after the window is resized and the dock is open, since both can change the
    // room left for the view. Clicks and picture must share one size.
    map.map.setViewSize(view->size());
    // The map stays put while laying: navigation off.
    map.controls()->btNavigation[0]->click();
    ASSERT_FALSE(map.mouse.navigation[0]);

    panel.btNavigation2->click();
    EXPECT_TRUE(map.mouse.routeDrawing);
    EXPECT_TRUE(panel.chLength->isChecked());
    EXPECT_TRUE(panel.isPinned());
    // The baseline is taken with the tool on but no point laid, so the later difference comes from
    // the route alone.
    map.map.refresh_screen();
    const QRgb blue = qRgb(0, 0, 255);
    const int before = pixelsOf(map.map.image(), blue);
    for (const QPoint& p : {QPoint(150, 120), QPoint(420, 160), QPoint(300, 300)})
        hoverAndClick(view, p);
    LaidRouteDraft& draft = run.routes().routes.draft;
    ASSERT_EQ(draft.newRoutePoints.size(), 3u);
    EXPECT_FALSE(panel.edLLength->text().isEmpty());
    EXPECT_EQ(panel.edLLength->text(), draft.edLLength);
    // The legs span 270 by 40 and 120 by 140 pixels, so even a line one pixel wide would cover
    // about 410 pixels, above the bound of 300.
    EXPECT_GT(pixelsOf(map.map.image(), blue) - before, 300) << "the route being laid";
    // Unticked, the route being laid is not drawn.
    panel.chLength->click();
    EXPECT_LT(pixelsOf(map.map.image(), blue) - before, 30);

    // Saved with the colour picked last (red); stored unchecked, not drawn.
    run.routes().routes.pickedColor = 0x0000FF;
    answerRouteDialog(run.routes(), QStringLiteral("Маршрут 1"));
    panel.btAddRoute->click();
    // The save finishes through the event loop; a query made before the editor stops waiting could
    // miss the row.
    ASSERT_TRUE(test::runEventsUntil([&] { return !run.routes().editor()->waiting(); }));
    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, l_name, l_color, checked, l_len FROM laidroutes")));
    ASSERT_TRUE(q.next());
    const qint32 id = q.value(0).toInt();
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Маршрут 1"));
    EXPECT_EQ(q.value(2).toInt(), 0x0000FF);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_GT(q.value(4).toDouble(), 1);
    const QRgb red = qRgb(255, 0, 0);
    // Counted after saving and before ticking, so it holds whatever red the map shows without the
    // route.
    map.map.refresh_screen();
    const int redBefore = pixelsOf(map.map.image(), red);
    // Ticked in the tree: drawn.
    const int node = run.routes().routes.nodeOf(id);
    ASSERT_GE(node, 0);
    const QModelIndex index = run.routes().routes.model.indexOf(node);
    // Goes through the tree's model with the check-state role, as a tick by the user does. No
    // refresh follows, so the change itself has to redraw the map.
    panel.tvRoutes->model()->setData(index, Qt::Checked, Qt::CheckStateRole);
    EXPECT_GT(pixelsOf(map.map.image(), red) - redBefore, 300) << "the saved route";
    // The first check reads the picture in memory; this one reads what the view widget paints.
    EXPECT_GT(pixelsOf(view->grab().toImage(), red) - redBefore, 300);
}

// The length box shows a route's length by one rule: what it showed while
// the route was laid, it shows when the saved route is selected, and the
// table holds that number.
TEST_F(RoutesWholeProgram, TheLengthBoxShowsTheSameLengthBeforeAndAfterSaving)
{
    WiredRun run(server, [](test::WiredRun& r) { r.app.settings.mapAnimation = false; });
    ASSERT_TRUE(run.started());
    MapWiring& map = run.wired->map();
    run.form1->resize(1100, 760);
    ASSERT_TRUE(waitExposed(run.form1));
    ui(run.form1).btLaidRoutes->click();
    RoutesPanel& panel = run.panel();
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 14;
    map.map.setViewSize(view->size());
    map.controls()->btNavigation[0]->click();
    ASSERT_FALSE(map.mouse.navigation[0]);
    panel.btNavigation2->click();
    for (const QPoint& p : {QPoint(150, 120), QPoint(437, 161)})
        hoverAndClick(view, p);
    ASSERT_EQ(run.routes().routes.draft.newRoutePoints.size(), 2u);
    const QString laid = panel.edLLength->text();
    // The length has a third decimal, so a coarser rule would show.
    ASSERT_EQ(laid.size() - laid.indexOf(QLatin1Char('.')), 4) << laid.toStdString();

    answerRouteDialog(run.routes(), QStringLiteral("Короткий"));
    panel.btAddRoute->click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !run.routes().editor()->waiting(); }));
    EXPECT_EQ(panel.edLLength->text(), laid) << "right after saving";
    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, l_len FROM laidroutes WHERE l_name <> ''")));
    ASSERT_TRUE(q.next());
    // Compares with the number parsed from the box, so the table must hold the rounded value
    // shown, not a more precise one.
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), laid.toDouble());
    // Selected again after another click in the tree.
    const int node = run.routes().routes.nodeOf(q.value(0).toInt());
    ASSERT_GE(node, 0);
    // Both the panel's selection and the tree's current index are dropped first; otherwise
    // choosing the same route could pass as no change and leave the old text in the box.
    panel.selectNode(-1);
    panel.tvRoutes->setCurrentIndex(QModelIndex());
    panel.selectNode(node);
    EXPECT_EQ(panel.edLLength->text(), laid) << "the saved route selected";
}

// A route ticked in the tree stays ticked, and drawn, when the options
// dialog closes, even by Escape with nothing changed: the start-up pass that
// follows the dialog reads the tree again from the table, where the tick is
// stored only later.
TEST_F(RoutesWholeProgram, ATickedRouteStaysTickedAndDrawnAfterTheOptionsDialogCloses)
{
    WiredRun run(server, [](test::WiredRun& r) {
        r.app.settings.mapAnimation = false;
        r.app.settings.routeWidth = 3;
    });
    ASSERT_TRUE(run.started());
    LaidRouteRecord record;
    record.group = QStringLiteral("Группа");
    record.name = QStringLiteral("Объезд");
    record.color = 0x0000FF;  // red
    record.length = 1.716;
    record.points = {{37.58, 55.70}, {37.62, 55.70}, {37.62, 55.72}};
    QString error;
    // The row goes straight into the table, past the editor, so the tree knows it only after the
    // refresh and the wait that follow.
    const qint64 id = insertRouteRow(run.db(), record, &error);
    ASSERT_GT(id, 0) << error.toStdString();
    run.routes().refresh_tvLaidRoutes();
    ASSERT_TRUE(test::runEventsUntil([&run] { return !run.routes().editor()->waiting(); }));
    MapWiring& map = run.wired->map();
    run.form1->resize(1100, 760);
    ASSERT_TRUE(waitExposed(run.form1));
    ui(run.form1).btLaidRoutes->click();
    RoutesPanel& panel = run.panel();
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    // The centre is the middle of the route's box, longitudes 37.58 to 37.62 and latitudes 55.70
    // to 55.72, so the line lies around the middle of the picture.
    map.map.curLon = 37.6;
    map.map.curLat = 55.71;
    map.map.curZoom = 13;
    map.map.setViewSize(view->size());
    map.map.refresh_screen();
    const QRgb red = qRgb(255, 0, 0);
    const int unticked = pixelsOf(map.map.image(), red);

    const int node = run.routes().routes.nodeOf(qint32(id));
    ASSERT_GE(node, 0);
    panel.tvRoutes->model()->setData(run.routes().routes.model.indexOf(node), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(run.routes().routes.isChecked(node));
    const int ticked = pixelsOf(map.map.image(), red);
    ASSERT_GT(ticked - unticked, 300);

    // The options dialog, left with Escape.
    auto* options = run.app.forms.fmOptions.data();
    ASSERT_NE(options, nullptr);
    // Set before the menu click, because a modal dialog holds that call until it closes and the
    // key must arrive from inside its event loop. With the dialog as context, the timer does not
    // fire if the dialog is gone.
    QTimer::singleShot(200, options, [options] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(options, &escape);
    });
    run.form1->PrMenuMenuItems0Click();
    // Lets work queued by the closing dialog run before the tree is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(options->isVisible());

    // The node is looked up again by id, since re-reading the tree can renumber its nodes.
    const int after = run.routes().routes.nodeOf(qint32(id));
    ASSERT_GE(after, 0);
    EXPECT_TRUE(run.routes().routes.isChecked(after)) << "the tick is gone";
    map.map.refresh_screen();
    EXPECT_GT(pixelsOf(map.map.image(), red) - unticked, 300) << "the route is gone from the map";
}

TEST_F(RoutesWholeProgram, TheLoadedTracksPositionsBecomeARouteInTheSelectedRoutesGroup)
{
    WiredRun run(server);
    ASSERT_TRUE(run.started());
    QSqlQuery q(run.db());
    // The doubled backslashes leave \r\n as escapes in the SQL text, for the database server to
    // turn into line ends.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO laidroutes (l_group, l_name, l_len, l_color, l_route, checked) "
                                      "VALUES ('Рейсы|Север', 'старый', 1, 0, '2\\r\\n1\\r\\n2\\r\\n3\\r\\n4\\r\\n', 0)")));
    run.app.seams.geo.refresh_tvLaidRoutes();
    ASSERT_TRUE(test::runEventsUntil([&run] { return !run.routes().editor()->waiting(); }));
    ui(run.form1).btLaidRoutes->click();
    RoutesPanel& panel = run.panel();
    panel.setPinned(true);
    Selection& s = run.wired->monitor().monitor.selection;
    TrackPoints track = s.trackPoints.emptyLike();
    for (int i = 0; i < 10; ++i) {
        TrackPoint p;
        p.lon = 37 + i * 0.01;
        p.lat = 55 + i * 0.01;
        p.message = i % 4 == 1 ? kCodePosition : 20;  // 3 positions: 1, 5, 9
        track.push_back(p);
    }
    s.trackPoints = track;
    // Unlike the distance along the three positions, roughly 10 km, so the check on l_len shows
    // that the track's own length is stored.
    s.trackLengthKm = 7.25;
    answerRouteDialog(run.routes(), QStringLiteral("С трека"));
    // Nothing selected: nothing happens.
    panel.AdvGlowButton21->click();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM laidroutes")));
    ASSERT_TRUE(q.next());
    // The runner set above would accept the dialog, so the count stays at 1 for want of a
    // selection, not because of a refusal.
    EXPECT_EQ(q.value(0).toInt(), 1);

    LaidRoutes& routes = run.routes().routes;
    int old = -1;
    // Group nodes are passed over. The table has one route, so the last match is the only one, and
    // -1 remains if the tree holds none.
    for (int n = 0; n < routes.tree.size(); ++n)
        if (routes.isRoute(n))
            old = n;
    ASSERT_GE(old, 0);
    panel.selectNode(old);
    panel.AdvGlowButton21->click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !run.routes().editor()->waiting(); }));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT l_group, l_len, l_route FROM laidroutes WHERE l_name='С трека'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Рейсы|Север"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 7.25);
    // Only points with the position code are kept: index 5, for example, gives 37 + 5 * 0.01 =
    // 37.05 and 55.05. Those with message 20 are dropped.
    EXPECT_EQ(readRoutePoints(q.value(2).toByteArray()).points,
              (std::vector<LonLatPoint>{{37.01, 55.01}, {37.05, 55.05}, {37.09, 55.09}}));

    // One position does nothing.
    track.clear();
    for (int i = 0; i < 4; ++i) {
        TrackPoint p;
        p.message = i == 2 ? kCodePosition : 20;
        track.push_back(p);
    }
    s.trackPoints = track;
    answerRouteDialog(run.routes(), QStringLiteral("Одна точка"));
    panel.AdvGlowButton21->click();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM laidroutes")));
    ASSERT_TRUE(q.next());
    // The two rows are the one inserted at the start and the one saved from the track.
    EXPECT_EQ(q.value(0).toInt(), 2);
}

// A tool of the primitives editor ends the laying of the route, and the
// routes panel's button comes up with it.
TEST_F(RoutesWholeProgram, AnEditorToolReleasesTheRouteButton)
{
    WiredRun run(server);
    ASSERT_TRUE(run.started());
    MapWiring& map = run.wired->map();
    ui(run.form1).btLaidRoutes->click();
    RoutesPanel& panel = run.panel();
    panel.btNavigation2->click();
    ASSERT_TRUE(map.mouse.routeDrawing);
    ASSERT_TRUE(panel.btNavigation2->isChecked());

    run.form1->editorButton().click();
    // Asked for only after the editor button's click, and checked for null before use.
    EditorPanel* editor = run.wired->primitives().panel();
    ASSERT_NE(editor, nullptr);
    editor->btPloygonObj->click();
    EXPECT_EQ(map.objects.editor.figureMode, 5);
    EXPECT_FALSE(map.mouse.routeDrawing);
    EXPECT_FALSE(panel.btNavigation2->isChecked()) << "the button follows the released tool";

    // Pressed again, it lays the route again and ends the editor's tool.
    panel.btNavigation2->click();
    EXPECT_TRUE(map.mouse.routeDrawing);
    // The exclusion works both ways: 5 was the polygon tool's mode, and starting the route puts it
    // back to 0.
    EXPECT_EQ(map.objects.editor.figureMode, 0);
}

TEST(RoutesOnTheMap, UnderXvfb)
{
    // The test is named by a string, so renaming the fixture or the test means changing it here
    // too; the compiler will not notice a mismatch.
    test::runAgainUnderXvfb(QStringLiteral("RoutesWholeProgram.LayingThreePointsAndSavingDrawsTheRouteOnceItsBoxIsTicked"), 1, 180000);
}

}  // namespace
}  // namespace corvane
