// The primitives editor in the whole program as its entry wires it, on a
// real database: the panel opens with the editor button, a polygon drawn
// with the mouse on the real view and finished with an area preset shows
// filled on the map and in the list, the selected primitive pulses, and
// the stored layer of an active group is drawn and hovered, and the groups
// dialog's clicks come back at once while another workstation holds the
// group tables, the map's first draw does not wait for held primitives,
// and the style dialog shows while another workstation holds the profiles
// table. The drawing runs again on a virtual X display with
// real window-system events.
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/primitives_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "geo/primitive_groups.h"
#include "geo/primitive_profiles.h"
#include "geo/windows/editor_panel.h"
#include "geo/windows/tfmaddgrouppr.h"
#include "geo/windows/tfmgroupprimitives.h"
#include "geo/windows/tfmcomment.h"
#include "geo/windows/tfmpoints.h"
#include "geo/windows/tfmpolygon.h"
#include "geo/windows/tfmpolyline.h"
#include "geo/windows/tfmusergraph.h"
#include "map/projection.h"
#include "map/rubber_band.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/primitive_line.h"
#include "tests/support/table_lock.h"
#include "tests/app/wired_run.h"
#include "tests/support/test_caps.h"
#include "tests/support/virtual_display.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace corvane {
namespace CORVANE_TU {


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

struct WiredRun : test::WiredRun {
    // vector: the switch "Векторные" (showVectorMaps) at the start.
    explicit WiredRun(PrivateDbServer* server, bool vector = true)
        : test::WiredRun(
              server,
              [vector](test::WiredRun& r) {
                  r.app.settings.mapAnimation = false;
                  r.app.settings.showVectorMaps = vector;
              },
              [](test::WiredRun& r) { r.form1->resize(1100, 760); })
    {
    }
};

class PrimitivesWholeProgram : public test::ProgramDatabaseTest {
protected:
    PrimitivesWholeProgram() : ProgramDatabaseTest(QStringLiteral("prm")) {}
};

int differing(const QImage& a, const QImage& b, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(PrimitivesWholeProgram, APolygonDrawnWithTheMouseShowsFilledAndPulsesWhenSelected)
{
    if (qEnvironmentVariableIsSet(test::kExpectPlatform)) {
        ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    }
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    PrimitivesWiring& prims = run.wired->primitives();
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    // Under X the main window gets its first size (the whole screen at a
    // first start) from the server a moment after it is shown, and opening
    // the editor narrows the view: draw once the map view has kept its size
    // for a while.
    const auto settle = [view] {
        QSize last = view->size();
        QElapsedTimer still;
        still.start();
        QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (!deadline.hasExpired() && still.elapsed() < 500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (view->size() != last) {
                last = view->size();
                still.restart();
            }
        }
    };
    settle();
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 14;
    map.map.setViewSize(view->size());
    map.map.refresh_screen();

    // The editor's button opens the panel.
    run.form1->editorButton().click();
    ASSERT_TRUE(run.form1->isPanelOpen(&run.form1->editorPanel()));
    EditorPanel* panel = prims.panel();
    ASSERT_NE(panel, nullptr);

    // The polygon tool sets the drawing menu; the map stays put.
    MapControls* c = map.controls();
    if (map.mouse.navigation[0])
        c->btNavigation[0]->click();
    ASSERT_FALSE(map.mouse.navigation[0]);
    panel->btPloygonObj->click();
    EXPECT_EQ(map.objects.editor.figureMode, 5);
    EXPECT_EQ(c->pictureMenu(), panel->pmGraph);

    settle();
    map.map.setViewSize(view->size());
    map.map.refresh_screen();
    const QImage before = map.map.image().copy();
    const QRect inside(260, 160, 60, 40);
    for (QPoint p : {QPoint(150, 120), QPoint(400, 130), QPoint(330, 320)})
        hoverAndClick(view, p);
    ASSERT_EQ(map.objects.editor.figurePoints.size(), 3u);

    // "Закончить": the first area preset, the note as offered.
    auto* fmPolygon = run.app.window<TfmPolygon>(u"fmPolygon");
    auto* fmComment = run.app.window<TfmComment>(u"fmComment");
    ASSERT_NE(fmPolygon, nullptr);
    ASSERT_NE(fmComment, nullptr);
    QString offered;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(fmPolygon->lvLines->rowCount(), 54);
        fmPolygon->lvLines->selectRow(0);
        QTimer::singleShot(0, [&] {
            offered = fmComment->edComment->text();
            fmComment->buttons->button(QDialogButtonBox::Ok)->click();
        });
        fmPolygon->buttons->button(QDialogButtonBox::Ok)->click();
    });
    panel->itEndFigure->trigger();
    ASSERT_EQ(map.objects.editor.figures.size(), 1u);
    const Primitive& f = map.objects.editor.figures[0];
    EXPECT_EQ(f.object_type, 3);
    EXPECT_EQ(f.paint_hatch, 53);
    EXPECT_EQ(f.comment, map.map.vectorStyles.areaPresets[0].nameRu);
    EXPECT_EQ(offered, f.comment);
    EXPECT_TRUE(map.objects.editor.figurePoints.empty());
    ASSERT_EQ(panel->lvGrObjects->topLevelItemCount(), 1);
    EXPECT_EQ(panel->lvGrObjects->topLevelItem(0)->text(0), f.comment);

    // Filled on the map: the inside changed everywhere.
    const QImage after = map.map.image();
    EXPECT_EQ(differing(before, after, inside), inside.width() * inside.height());
    // And outside nothing but the polygon's neighbourhood changed.
    EXPECT_EQ(differing(before, after, QRect(500, 300, 40, 40)), 0);

    // Going to it selects it; the lamp tick pulses its outline.
    panel->lvGrObjects->setCurrentItem(panel->lvGrObjects->topLevelItem(0));
    panel->btGoObj->click();
    EXPECT_EQ(map.objects.editor.selectedFigure, 0);
    EXPECT_TRUE(panel->btSelectObj->isChecked());
    EXPECT_EQ(c->pictureMenu(), panel->pmObject);
    LampTick& lamps = run.wired->monitor().lamps.lamps;
    lamps.tmLampsTimer();
    EXPECT_TRUE(lamps.frame().figure);
    EXPECT_EQ(lamps.frame().figureShape.kind, 3);
    EXPECT_EQ(lamps.frame().figureShape.points.size(), 3);

    // Deleting it from the object menu empties the list.
    panel->itDeleteItem->trigger();
    EXPECT_TRUE(map.objects.editor.figures.empty());
    EXPECT_EQ(panel->lvGrObjects->topLevelItemCount(), 0);
    lamps.tmLampsTimer();
    EXPECT_FALSE(lamps.frame().figure);

    // Closing the editor releases its tool.
    run.form1->editorButton().click();
    EXPECT_EQ(map.objects.editor.figureMode, 0);
    EXPECT_EQ(c->pictureMenu(), c->pmMain);
    run.form1->hide();
}

// The object list and the map show the same choice: a click of the select
// tool on a primitive makes its row the list's selected one, a click on
// nothing leaves none, and a click on a row selects its primitive.
TEST_F(PrimitivesWholeProgram, TheObjectListFollowsASelectionOnTheMapAndTheMapFollowsTheList)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    PrimitivesWiring& prims = run.wired->primitives();
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    run.form1->editorButton().click();
    EditorPanel* panel = prims.panel();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 14;
    map.map.setViewSize(view->size());
    map.map.refresh_screen();

    // Three squares apart on the view, in the editor's list.
    const auto lonLat = [&](int x, int y) {
        LonLatPoint p;
        EXPECT_TRUE(calc_LonLat(map.map.screenOriginX() + x, map.map.screenOriginY() + y, map.map.curZoom,
                                run.app.settings.baseMapType, p.lon, p.lat));
        return p;
    };
    std::vector<Primitive> figures;
    for (int i = 0; i < 3; ++i) {
        Primitive f;
        f.object_type = 3;
        f.comment = QStringLiteral("Участок %1").arg(i + 1);
        const int left = 60 + 140 * i;
        f.vertices = {lonLat(left, 100), lonLat(left + 100, 100), lonLat(left + 100, 200), lonLat(left, 200)};
        figures.push_back(f);
    }
    map.objects.editor.figures = figures;
    prims.refresh_lvGrObjects();
    ASSERT_EQ(panel->lvGrObjects->topLevelItemCount(), 3);
    panel->btSelectObj->click();
    ASSERT_EQ(map.objects.editor.figureMode, 1);
    if (map.mouse.navigation[0])
        map.controls()->btNavigation[0]->click();

    // On the map: the middle square.
    hoverAndClick(view, QPoint(60 + 140 + 50, 150));
    ASSERT_EQ(map.objects.editor.selectedFigure, 1);
    EXPECT_EQ(panel->selectedRow(), 1);
    ASSERT_EQ(panel->lvGrObjects->selectedItems().size(), 1);
    EXPECT_EQ(panel->lvGrObjects->selectedItems()[0]->text(0), QStringLiteral("Участок 2"));
    // The last one.
    hoverAndClick(view, QPoint(60 + 280 + 50, 150));
    ASSERT_EQ(map.objects.editor.selectedFigure, 2);
    EXPECT_EQ(panel->selectedRow(), 2);
    // Nothing there: no row.
    hoverAndClick(view, QPoint(60 + 140 + 50, 320));
    ASSERT_EQ(map.objects.editor.selectedFigure, -1);
    EXPECT_EQ(panel->selectedRow(), -1);
    EXPECT_TRUE(panel->lvGrObjects->selectedItems().isEmpty());

    // In the list: a click on the first row selects the first square.
    QTreeWidget* list = panel->lvGrObjects;
    const QPoint row0 = list->visualItemRect(list->topLevelItem(0)).center();
    send(list->viewport(), QEvent::MouseButtonPress, row0, Qt::LeftButton, Qt::LeftButton);
    send(list->viewport(), QEvent::MouseButtonRelease, row0, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(map.objects.editor.selectedFigure, 0);
    LampTick& lamps = run.wired->monitor().lamps.lamps;
    lamps.tmLampsTimer();
    EXPECT_TRUE(lamps.frame().figure) << "the selected primitive pulses on the map";
    run.form1->hide();
}

// Whether a pixel within one pixel of the middle of segment a-b has the
// colour.
bool sideDrawn(const QImage& picture, QPoint a, QPoint b, QColor colour)
{
    const QPoint mid = (a + b) / 2;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (QColor(picture.pixel(mid.x() + dx, mid.y() + dy)) == colour)
                return true;
    return false;
}

TEST_F(PrimitivesWholeProgram, TheFigureBeingDrawnShowsWithTheVectorSwitchOff)
{
    WiredRun run(server, false);
    ASSERT_FALSE(run.app.session.startupPending);
    ASSERT_FALSE(run.app.settings.showVectorMaps);
    MapWiring& map = run.wired->map();
    PrimitivesWiring& prims = run.wired->primitives();
    MapView* view = map.view();
    ASSERT_NE(view, nullptr);
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 14;
    map.map.setViewSize(view->size());
    map.map.refresh_screen();

    // Opened with the switch off, the editor says that finished figures
    // show only with it, naming it.
    run.form1->editorButton().click();
    EditorPanel* panel = prims.panel();
    ASSERT_NE(panel, nullptr);
    // The panel narrows the view: the picture follows once the layout has
    // settled.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    map.map.refresh_screen();
    ASSERT_EQ(map.map.image().size(), view->size());
    ASSERT_NE(panel->lbVectorOff, nullptr);
    EXPECT_TRUE(panel->lbVectorOff->isVisible());
    EXPECT_TRUE(panel->lbVectorOff->text().contains(QStringLiteral("«Векторные»")))
        << panel->lbVectorOff->text().toStdString();
    EXPECT_FALSE(panel->lbVectorOff->text().contains(QLatin1Char('\n')));
    EXPECT_FALSE(panel->lbVectorOff->wordWrap());

    MapControls* c = map.controls();
    if (map.mouse.navigation[0])
        c->btNavigation[0]->click();
    panel->btPloygonObj->click();
    ASSERT_EQ(map.objects.editor.figureMode, 5);

    // Three corners clicked, the cursor on the fourth: the four sides of
    // the quadrangle show (two drawn figure sides, two guide lines).
    const QPoint p1(150, 120), p2(400, 130), p3(330, 320), p4(160, 300);
    for (QPoint p : {p1, p2, p3})
        hoverAndClick(view, p);
    ASSERT_EQ(map.objects.editor.figurePoints.size(), 3u);
    send(view, QEvent::MouseMove, p4, Qt::NoButton, Qt::NoButton);
    const QColor colour = QColor::fromRgb(pixelFromBgr(run.app.settings.editorFigureColor));
    const QImage& picture = map.map.image();
    EXPECT_TRUE(sideDrawn(picture, p1, p2, colour)) << "side 1-2";
    EXPECT_TRUE(sideDrawn(picture, p2, p3, colour)) << "side 2-3";
    EXPECT_TRUE(sideDrawn(picture, p3, p4, colour)) << "guide line to the cursor";
    EXPECT_TRUE(sideDrawn(picture, p4, p1, colour)) << "guide line back to the first corner";

    // The fourth corner clicked: its side stays after the cursor moves on.
    hoverAndClick(view, p4);
    send(view, QEvent::MouseMove, QPoint(600, 400), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(sideDrawn(map.map.image(), p3, p4, colour)) << "side 3-4";
    EXPECT_TRUE(sideDrawn(map.map.image(), p1, p2, colour)) << "side 1-2";

    // A whole redraw of the map in the middle of the drawing keeps it.
    map.map.refresh_screen();
    EXPECT_TRUE(sideDrawn(map.map.image(), p1, p2, colour)) << "side 1-2 after a redraw";
    EXPECT_TRUE(sideDrawn(map.map.image(), p2, p3, colour)) << "side 2-3 after a redraw";
    EXPECT_TRUE(sideDrawn(map.map.image(), p3, p4, colour)) << "side 3-4 after a redraw";

    // The switch turned on and off again while the editor is open: the
    // note follows it.
    auto* vector = run.form1->findChild<QCheckBox*>(QStringLiteral("chVector"));
    ASSERT_NE(vector, nullptr);
    vector->click();
    ASSERT_TRUE(run.app.settings.showVectorMaps);
    EXPECT_FALSE(panel->lbVectorOff->isVisible()) << "switch on, editor open";
    vector->click();
    ASSERT_FALSE(run.app.settings.showVectorMaps);
    EXPECT_TRUE(panel->lbVectorOff->isVisible()) << "switch off again, editor open";

    // With the switch on the note is not shown when the editor opens.
    run.form1->editorButton().click();
    run.app.settings.showVectorMaps = true;
    run.form1->editorButton().click();
    EXPECT_FALSE(panel->lbVectorOff->isVisible());
    run.form1->editorButton().click();
    run.form1->hide();
}

TEST_F(PrimitivesWholeProgram, TheStoredLayerOfAnActiveGroupIsDrawnAndHovered)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 14;
    map.map.setViewSize(QSize(600, 400));
    map.map.refresh_screen();
    const QImage before = map.map.image().copy();

    const auto lonLat = [&](int x, int y) {
        double lon = 0, lat = 0;
        calc_LonLat(map.map.screenOriginX() + x, map.map.screenOriginY() + y, 14, run.app.settings.baseMapType,
                    lon, lat);
        return std::pair(lon, lat);
    };
    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO sobj_groups (name, active) VALUES ('A', 1)")));
    const qint64 group = q.lastInsertId().toLongLong();
    q.prepare(QStringLiteral("INSERT INTO primitives (comment, ccolr, ccolg, ccolb, ccola, pcolr, pcolg, pcolb, "
                             "pcola, contour_width, contour_dash, paint_hatch, m1, m2, object_type, font_size, "
                             "code, id_group) VALUES ('Озеро', 0, 0, 200, 0, 0, 0, 250, 0, 2, 0, 53, 1, 24, 3, 12, "
                             "84, ?)"));
    q.addBindValue(group);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const qint64 id = q.lastInsertId().toLongLong();
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)}) {
        const auto [lon, lat] = lonLat(p.x(), p.y());
        q.prepare(QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(lon);
        q.addBindValue(lat);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    PrimitivesWiring& prims = run.wired->primitives();
    prims.reloadStored();
    ASSERT_TRUE(test::runEventsUntil([&prims] { return !prims.storedReading(); }));
    ASSERT_EQ(prims.grObjects().size(), 1u);
    const QImage after = map.map.image();
    EXPECT_EQ(QColor(after.pixel(120, 250)), QColor(0, 0, 250)) << "solid blue inside";
    EXPECT_EQ(differing(before, after, QRect(400, 320, 40, 40)), 0);
    // The hover hint names it.
    EXPECT_TRUE(map.hints.parts.primitives);
    EXPECT_EQ(map.hints.parts.primitives->grObjects()[0].comment, QStringLiteral("Озеро"));
    // Switched off, it is not drawn.
    run.app.settings.showVectorMaps = false;
    map.map.refresh_screen();
    EXPECT_NE(QColor(map.map.image().pixel(120, 250)), QColor(0, 0, 250));
}

TEST_F(PrimitivesWholeProgram, GroupsDialogSavesLoadsAndCarriesMapFiles)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    PrimitivesWiring& prims = run.wired->primitives();
    PrimitiveGroupsEditor& groups = prims.groups();
    // The dialog's requests are answered by its store's worker.
    const auto settle = [&groups] { ASSERT_TRUE(test::runEventsUntil([&groups] { return !groups.waiting(); })); };
    TfmGroupPrimitives* d = groups.dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->chTrans->isChecked(), run.app.settings.translucentPresets);

    const auto line = [](const QString& comment) { return test::primitiveLine(comment); };
    map.objects.editor.figures = {line(QStringLiteral("Дорога")), line(QStringLiteral("Дорога")),
                                  line(QStringLiteral("Тропа"))};
    prims.refresh_lvGrObjects();

    // A group named through fmAddGroupPr.
    auto* add = run.app.window<TfmAddGroupPr>(u"fmAddGroupPr");
    ASSERT_NE(add, nullptr);
    d->show();
    settle();
    QTimer::singleShot(0, [&] {
        add->edName->setText(QStringLiteral("Город"));
        add->buttons->button(QDialogButtonBox::Ok)->click();
    });
    d->btAddGroup->click();
    settle();
    ASSERT_EQ(d->names(), QStringList{QStringLiteral("Город")});
    d->lbGroups->setCurrentRow(0);

    // Saved without overwriting: the second "Дорога" stays in the editor, and the user is told.
    QList<BalloonMessage> shown;
    bool overwrite = false;
    run.app.balloon.setTestHook([&](BalloonMessage& m) {
        shown << m;
        if (!m.checkBox.isEmpty())
            m.checked = overwrite;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
    });
    d->btSave->click();
    settle();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown[0].checkBox, QStringLiteral("ПЕРЕЗАПИСАТЬ!"));
    ASSERT_EQ(map.objects.editor.figures.size(), 1u);
    EXPECT_EQ(map.objects.editor.figures[0].comment, QStringLiteral("Дорога"));
    bool told = false;
    for (const BalloonMessage& m : shown)
        told = told || m.text.contains(QStringLiteral("Не сохранено примитивов: 1"));
    EXPECT_TRUE(told);
    EXPECT_EQ(prims.panel()->lvGrObjects->topLevelItemCount(), 1);
    EXPECT_EQ(d->lbGroups->item(0)->checkState(), Qt::Checked);
    // The dialog closed: the stored layer is read again and drawn.
    d->hide();
    prims.reloadStored();
    ASSERT_TRUE(test::runEventsUntil([&prims] { return !prims.storedReading(); }));
    EXPECT_EQ(prims.grObjects().size(), 2u);

    // Loading over an unsaved primitive asks first; No keeps the editor.
    d->show();
    settle();
    d->lbGroups->setCurrentRow(0);
    run.app.balloon.setTestHook([&](const BalloonMessage& m) {
        shown << m;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::No);
    });
    shown.clear();
    d->btLoad->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(map.objects.editor.figures.size(), 1u);
    EXPECT_EQ(d->lbGroups->item(0)->checkState(), Qt::Checked);
    run.app.balloon.setTestHook([&](const BalloonMessage& m) {
        shown << m;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
    });
    d->btLoad->click();
    settle();
    ASSERT_EQ(map.objects.editor.figures.size(), 2u);
    EXPECT_EQ(d->lbGroups->item(0)->checkState(), Qt::Unchecked) << "a loaded group goes inactive";
    EXPECT_TRUE(run.form1->isPanelPinned(&run.form1->editorPanel()));

    // Saved back with the overwrite box: exactly the editor's primitives.
    overwrite = true;
    run.app.balloon.setTestHook([&](BalloonMessage& m) {
        if (!m.checkBox.isEmpty())
            m.checked = overwrite;
        return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
    });
    map.objects.editor.figures.push_back(line(QStringLiteral("Мост")));
    d->btSave->click();
    settle();
    EXPECT_TRUE(map.objects.editor.figures.empty());
    std::vector<PrimitiveGroupRow> rows;
    ASSERT_TRUE(readGroups(run.db(), rows));
    ASSERT_EQ(rows.size(), 1u);
    std::vector<Primitive> stored;
    ASSERT_TRUE(loadGroup(run.db(), rows[0].id, stored));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].comment, QStringLiteral("Мост"));

    // Export and import: the same primitives again, suffixed "1".
    const QString path = home.filePath(QStringLiteral("city.kvq"));
    ASSERT_TRUE(groups.exportTo(path));
    settle();
    ASSERT_TRUE(QFile::exists(path));
    std::optional<ImportReport> r;
    QObject::connect(&groups, &PrimitiveGroupsEditor::cardsImported, &groups,
                     [&r](const ImportReport& got) { r = got; });
    ASSERT_TRUE(groups.ImportCards(path, false));
    settle();
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->ok) << r->error.toStdString();
    ASSERT_TRUE(loadGroup(run.db(), rows[0].id, stored));
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[3].comment, QStringLiteral("Дорога1"));
    d->hide();
}

TEST_F(PrimitivesWholeProgram, WithTheGroupTablesHeldAddAndSaveComeBackAtOnceAndLandWhenFreed)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    PrimitivesWiring& prims = run.wired->primitives();
    PrimitiveGroupsEditor& groups = prims.groups();
    TfmGroupPrimitives* d = groups.dialog();
    auto* add = run.app.window<TfmAddGroupPr>(u"fmAddGroupPr");
    ASSERT_TRUE(d && add);
    const auto settle = [&groups] { ASSERT_TRUE(test::runEventsUntil([&groups] { return !groups.waiting(); })); };
    const ConnectionParams params = run.wired->program().data().localParams();
    d->show();
    settle();

    {
        // Another workstation holds the groups table.
        test::TableLock held(params, QStringLiteral("LOCK TABLES sobj_groups WRITE"));
        ASSERT_TRUE(held.locked());
        QTimer::singleShot(0, [&] {
            add->edName->setText(QStringLiteral("Город"));
            add->buttons->button(QDialogButtonBox::Ok)->click();
        });
        d->btAddGroup->click();
        EXPECT_TRUE(held.held()) << "the click came back while the table is held";
        EXPECT_TRUE(groups.waiting());
        EXPECT_FALSE(d->btAddGroup->isEnabled());
        EXPECT_FALSE(d->btSave->isEnabled()) << "no second request meanwhile";
        test::runEventsFor(200);
        EXPECT_TRUE(groups.waiting());
        EXPECT_TRUE(d->names().isEmpty());
    }
    settle();
    EXPECT_EQ(d->names(), QStringList{QStringLiteral("Город")}) << "the group landed once the table was freed";
    EXPECT_TRUE(d->btAddGroup->isEnabled());

    Primitive road;
    road.object_type = 2;
    road.comment = QStringLiteral("Дорога");
    road.m1 = 1;
    road.m2 = 24;
    road.contour_width = 4;
    road.vertices = {{37.5, 55.75}, {37.625, 55.75}};
    map.objects.editor.figures = {road};
    prims.refresh_lvGrObjects();
    d->lbGroups->setCurrentRow(0);
    {
        test::TableLock held(params, QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        d->btSave->click();
        EXPECT_TRUE(held.held()) << "the click came back while the table is held";
        EXPECT_TRUE(groups.waiting());
        EXPECT_FALSE(d->btSave->isEnabled());
        test::runEventsFor(200);
        EXPECT_EQ(map.objects.editor.figures.size(), 1u) << "the editor keeps the primitive until it is saved";
    }
    settle();
    EXPECT_TRUE(map.objects.editor.figures.empty());
    EXPECT_EQ(prims.panel()->lvGrObjects->topLevelItemCount(), 0);
    std::vector<PrimitiveGroupRow> rows;
    ASSERT_TRUE(readGroups(run.db(), rows));
    ASSERT_EQ(rows.size(), 1u);
    std::vector<Primitive> stored;
    ASSERT_TRUE(loadGroup(run.db(), rows[0].id, stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].comment, QStringLiteral("Дорога"));
    d->hide();
}

// Runs `answer` once `dialog` shows (a modal dialog opened later from
// within event handling).
void whenShown(QWidget* dialog, std::function<void()> answer)
{
    auto* timer = new QTimer(dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, dialog, [timer, dialog, answer = std::move(answer)] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer();
    });
    timer->start();
}

// Whether any pixel of the square of side 2r+1 around p differs.
bool changedNear(const QImage& a, const QImage& b, QPoint p, int r = 2)
{
    return differing(a, b, QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1)) > 0;
}

TEST_F(PrimitivesWholeProgram, TheStoredLayerReloadsWhileItsTableIsHeldAndAFailedReadKeepsWhatIsDrawn)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    PrimitivesWiring& prims = run.wired->primitives();
    const auto settle = [&prims] { ASSERT_TRUE(test::runEventsUntil([&prims] { return !prims.storedReading(); })); };
    qint64 city = 0;
    ASSERT_TRUE(addGroup(run.db(), QStringLiteral("Город"), &city));
    ASSERT_TRUE(saveIntoGroup(run.db(), city, {test::primitiveLine(QStringLiteral("Дорога"))}, false).ok);
    prims.reloadStored();
    settle();
    ASSERT_EQ(prims.grObjects().size(), 1u);

    ASSERT_TRUE(saveIntoGroup(run.db(), city, {test::primitiveLine(QStringLiteral("Мост"))}, false).ok);
    {
        test::TableLock held(run.wired->program().data().localParams(), QStringLiteral("LOCK TABLES primitives WRITE"));
        ASSERT_TRUE(held.locked());
        prims.reloadStored();
        prims.reloadStored();
        EXPECT_TRUE(held.held()) << "the reload came back while the table is held";
        EXPECT_TRUE(prims.storedReading());
        test::runEventsFor(200);
        EXPECT_EQ(prims.grObjects().size(), 1u) << "what is drawn stays meanwhile";
    }
    settle();
    ASSERT_EQ(prims.grObjects().size(), 2u) << "the layer follows once the table is freed";
    EXPECT_EQ(prims.grObjects()[1].comment, QStringLiteral("Мост"));

    // A read that fails keeps the layer and says why.
    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE sobj_coords TO sobj_coords_away")));
    prims.reloadStored();
    settle();
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE sobj_coords_away TO sobj_coords")));
    EXPECT_EQ(prims.grObjects().size(), 2u);
    const QStringList log = run.app.statusLog.model()->stringList();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(QStringLiteral("Примитивы активных групп не прочитаны: "))) << log.last().toStdString();
}

TEST_F(PrimitivesWholeProgram, TheStyleDialogShowsWhileTheProfilesAreHeldAndListsThemOnceFreed)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    ASSERT_TRUE(addProfile(run.db(), QStringLiteral("Тропа"), startDrawStyle(), 10, 1));
    TfmUserGraph* w = run.app.forms.fmUserGraph.data();
    ASSERT_TRUE(w);
    w->setProfileType(1);
    {
        test::TableLock held(run.wired->program().data().localParams(),
                             QStringLiteral("LOCK TABLES sobj_profiles WRITE"), 20000);
        ASSERT_TRUE(held.locked());
        w->show();
        EXPECT_TRUE(held.held()) << "the dialog showed while the table is held";
        EXPECT_TRUE(w->waiting());
        EXPECT_EQ(w->cbProfile->count(), 0);
    }
    ASSERT_TRUE(test::runEventsUntil([w] { return !w->waiting(); }));
    ASSERT_EQ(w->cbProfile->count(), 1);
    EXPECT_EQ(w->cbProfile->itemText(0), QStringLiteral("Тропа"));
    w->hide();
}

TEST_F(PrimitivesWholeProgram, TheStoredLayersFirstDrawDoesNotWaitForAHeldTableAndShowsTheRowsOnceFreed)
{
    ConnectionParams params;
    {
        WiredRun first(server);
        ASSERT_FALSE(first.app.session.startupPending);
        params = first.wired->program().data().localParams();
        qint64 city = 0;
        ASSERT_TRUE(addGroup(first.db(), QStringLiteral("Город"), &city));
        // Opaque, and its full width at the zoom below.
        Primitive line = test::primitiveLine(QStringLiteral("Дорога"));
        line.contour = {200, 0, 0, 0};
        line.m2 = 14;
        ASSERT_TRUE(saveIntoGroup(first.db(), city, {line}, false).ok);
        first.form1->hide();
    }
    // The program starts and draws its map while another workstation holds
    // the primitives.
    std::optional<test::TableLock> held;
    held.emplace(params, QStringLiteral("LOCK TABLES primitives WRITE"), 20000);
    ASSERT_TRUE(held->locked());
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    map.map.curLon = 37.5625;
    map.map.curLat = 55.75;
    map.map.curZoom = 14;
    map.map.setViewSize(QSize(600, 400));
    map.map.refresh_screen();
    EXPECT_TRUE(held->held()) << "the start and the first draw did not wait for the table";
    PrimitivesWiring& prims = run.wired->primitives();
    EXPECT_TRUE(prims.storedReading());
    EXPECT_TRUE(prims.grObjects().empty()) << "nothing to draw yet";
    const QImage before = map.map.image().copy();
    held.reset();
    ASSERT_TRUE(test::runEventsUntil([&prims] { return !prims.storedReading() && prims.grObjects().size() == 1u; }));
    EXPECT_TRUE(changedNear(before, map.map.image(), QPoint(300, 200), 4)) << "the line is drawn once it came";
    run.form1->hide();
}

TEST_F(PrimitivesWholeProgram, ALineAPolygonAndAPointDrawnWithTheMouseAreSavedAndShownAfterARestart)
{
    // The map picture's size and place, kept for the second run.
    QSize size;
    QImage before;
    const QPoint l1(120, 90), l2(260, 110), l3(380, 80);
    const QPoint a1(140, 200), a2(330, 200), a3(330, 330), a4(140, 330);
    const QPoint point(450, 250);
    const QRect inside(200, 240, 60, 40);
    const QRect far(20, 380, 40, 40);
    {
        WiredRun run(server);
        ASSERT_FALSE(run.app.session.startupPending);
        MapWiring& map = run.wired->map();
        PrimitivesWiring& prims = run.wired->primitives();
        MapView* view = map.view();
        ASSERT_NE(view, nullptr);
        map.map.curLon = 37.6;
        map.map.curLat = 55.7;
        map.map.curZoom = 14;

        run.form1->editorButton().click();
        EditorPanel* panel = prims.panel();
        ASSERT_NE(panel, nullptr);
        // The panel narrows the view: the picture follows once the layout
        // has settled.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        size = view->size();
        ASSERT_GE(size.width(), 520);
        ASSERT_GE(size.height(), 440);
        map.map.setViewSize(size);
        map.map.refresh_screen();
        ASSERT_EQ(map.map.image().size(), size);
        before = map.map.image().copy();

        // The line is drawn with "Навигация по карте" down (a vertex click
        // must not move the map), the point and the polygon with it up.
        MapControls* c = map.controls();
        if (!map.mouse.navigation[0])
            c->btNavigation[0]->click();
        ASSERT_TRUE(map.mouse.navigation[0]);
        auto* fmPolyline = run.app.forms.fmPolyline.data();
        auto* fmPolygon = run.app.forms.fmPolygon.data();
        auto* fmPoints = run.app.forms.fmPoints.data();
        auto* fmComment = run.app.forms.fmComment.data();
        ASSERT_TRUE(fmPolyline && fmPolygon && fmPoints && fmComment);
        // The note as offered, for the next modal dialog to open.
        const auto acceptNoteNext = [fmComment] {
            QTimer::singleShot(0, [fmComment] { fmComment->buttons->button(QDialogButtonBox::Ok)->click(); });
        };
        const auto finishWith = [&](PresetDialog* presets) {
            QTimer::singleShot(0, [&, presets] {
                presets->lvLines->selectRow(0);
                acceptNoteNext();
                presets->buttons->button(QDialogButtonBox::Ok)->click();
            });
            panel->itEndFigure->trigger();
        };

        // A line of three clicks.
        panel->btLineObj->click();
        ASSERT_EQ(map.objects.editor.figureMode, 4);
        for (QPoint p : {l1, l2, l3})
            hoverAndClick(view, p);
        ASSERT_EQ(map.objects.editor.figurePoints.size(), 3u);
        finishWith(fmPolyline);
        ASSERT_EQ(map.objects.editor.figures.size(), 1u);
        EXPECT_EQ(map.objects.editor.figures[0].object_type, 2);
        EXPECT_EQ(map.objects.editor.figures[0].vertices.size(), 3u);

        EXPECT_EQ(map.map.curLon, 37.6);
        EXPECT_EQ(map.map.curLat, 55.7);
        c->btNavigation[0]->click();
        ASSERT_FALSE(map.mouse.navigation[0]);

        // A point: one click, its sign and its note.
        panel->btPointObj->click();
        ASSERT_EQ(map.objects.editor.figureMode, 3);
        // The dialog opens on the click's release, after the mouse events
        // have been handled: answer it once it shows.
        whenShown(fmPoints, [&] {
            ASSERT_GT(fmPoints->lbStyle->count(), 2);
            fmPoints->lbStyle->setCurrentRow(2);
            acceptNoteNext();
            fmPoints->buttons->button(QDialogButtonBox::Ok)->click();
        });
        hoverAndClick(view, point);
        ASSERT_EQ(map.objects.editor.figures.size(), 2u);
        EXPECT_EQ(map.objects.editor.figures[1].object_type, 1);
        EXPECT_EQ(map.objects.editor.figures[1].paint_hatch, 2);

        // A polygon of four.
        panel->btPloygonObj->click();
        ASSERT_EQ(map.objects.editor.figureMode, 5);
        for (QPoint p : {a1, a2, a3, a4})
            hoverAndClick(view, p);
        ASSERT_EQ(map.objects.editor.figurePoints.size(), 4u);
        finishWith(fmPolygon);
        ASSERT_EQ(map.objects.editor.figures.size(), 3u);
        EXPECT_EQ(map.objects.editor.figures[2].object_type, 3);
        EXPECT_EQ(map.objects.editor.figures[2].vertices.size(), 4u);
        // Offered its preset's name, not the point's left in the note.
        EXPECT_EQ(map.objects.editor.figures[2].comment, map.map.vectorStyles.areaPresets[0].nameRu);

        EXPECT_EQ(panel->lvGrObjects->topLevelItemCount(), 3);

        // All three on the map, nothing far from them.
        map.map.refresh_screen();
        const QImage drawn = map.map.image().copy();
        EXPECT_TRUE(changedNear(before, drawn, (l1 + l2) / 2)) << "line";
        EXPECT_TRUE(changedNear(before, drawn, (l2 + l3) / 2)) << "line";
        EXPECT_EQ(differing(before, drawn, inside), inside.width() * inside.height()) << "polygon";
        EXPECT_TRUE(changedNear(before, drawn, point, 4)) << "point";
        EXPECT_EQ(differing(before, drawn, far), 0);

        // Saved into a new group from the groups dialog the editor opens.
        TfmGroupPrimitives* d = prims.groups().dialog();
        auto* add = run.app.forms.fmAddGroupPr.data();
        ASSERT_TRUE(d && add);
        // Each click is answered by the dialog's store before the next.
        const auto settle = [&prims] {
            EXPECT_TRUE(test::runEventsUntil([&prims] { return !prims.groups().waiting(); }));
        };
        QTimer::singleShot(0, [&] {
            settle();
            QTimer::singleShot(0, [&] {
                add->edName->setText(QStringLiteral("Район"));
                add->buttons->button(QDialogButtonBox::Ok)->click();
            });
            d->btAddGroup->click();
            settle();
            d->lbGroups->setCurrentRow(0);
            d->btSave->click();
            settle();
            d->TeButton3->click();
        });
        panel->btGrOptions->click();
        EXPECT_TRUE(map.objects.editor.figures.empty()) << "the saved primitives leave the editor";
        // The stored layer is read again once the dialog closed.
        ASSERT_TRUE(test::runEventsUntil([&prims] { return !prims.storedReading(); }));
        ASSERT_EQ(prims.grObjects().size(), 3u);
        std::vector<PrimitiveGroupRow> rows;
        ASSERT_TRUE(readGroups(run.db(), rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0].active);
        run.form1->editorButton().click();
        run.form1->hide();
    }

    // The program started again shows the three from the stored group.
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    MapWiring& map = run.wired->map();
    map.map.curLon = 37.6;
    map.map.curLat = 55.7;
    map.map.curZoom = 14;
    map.map.setViewSize(size);
    map.map.refresh_screen();
    // The stored layer's first rows come from its reader, and the map is
    // drawn again with them.
    PrimitivesWiring& prims = run.wired->primitives();
    ASSERT_TRUE(test::runEventsUntil([&prims] { return !prims.storedReading() && prims.grObjects().size() == 3u; }));
    EXPECT_TRUE(map.objects.editor.figures.empty());
    const QImage again = map.map.image().copy();
    ASSERT_EQ(again.size(), size);
    EXPECT_TRUE(changedNear(before, again, (l1 + l2) / 2)) << "line after the restart";
    EXPECT_TRUE(changedNear(before, again, (l2 + l3) / 2)) << "line after the restart";
    EXPECT_EQ(differing(before, again, inside), inside.width() * inside.height()) << "polygon after the restart";
    EXPECT_TRUE(changedNear(before, again, point, 4)) << "point after the restart";
    EXPECT_EQ(differing(before, again, far), 0);
    run.form1->hide();
}

TEST(PrimitivesOnTheMap, UnderXvfb)
{
    test::runAgainUnderXvfb(QStringLiteral("PrimitivesWholeProgram.APolygonDrawnWithTheMouseShowsFilledAndPulsesWhenSelected"), 1, 180000);
}

}  // namespace
}  // namespace corvane
