// The tracked objects on the real main window: the objects tree in place of
// the frame's object box, filled by the start-up from the loaded objects and
// their groups; a chosen object node loads its selection; the status board
// follows "Статусы объектов"; the fuel gauge and the tank buttons in the
// instruments panel show the selected object's fuel.
#include "analysis/windows/fuel_gauge.h"
#include "analysis/windows/tank_buttons.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/startup.h"
#include "data/object_rights.h"
#include "data/objects.h"
#include "data/objects_loader.h"
#include "data/schema.h"
#include "data/windows/objects_tree.h"
#include "data/windows/tfmaddgrpobj.h"
#include "data/windows/tfmsprgroups.h"
#include "monitor/windows/point_list_panel.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/directory_store_wait.h"
#include "tests/support/fake_track_layer_host.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QStringListModel>
#include <QListView>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

using test::execOk;

class ObjectsWiringTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        test::MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(setUpMainWindow(0));

        // Two groups (one name with a quote), an object in each; the
        // loaded order is by id_obj.
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Первая'), "
                                    "(2, 'Группа \"2\"'), (3, 'Пустая')"));
        execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES "
                                    "(7, 'Газель', 1), (5, 'Камаз', 2)"));

        wireMap();
        monitor = std::make_unique<MonitorWiring>(app, *form1, *map, monitorSources());
        wiring = std::make_unique<ObjectsWiring>(app, *form1, *monitor, objectSources());
        wiring->hookStartup(startup);
        app.session.busy = false;
    }

    void TearDown() override
    {
        wiring.reset();
        monitor.reset();
        test::MainWindowTest::TearDown();
    }

    // The start-up's steps over the objects: the load, the tree, the
    // default object.
    void startUp()
    {
        FixedObjectRights everyObject;
        ObjectsLoader(objects, db(), everyObject, DataSource::RemoteMySql, 0).refresh_all_objects();
        StartupObjects* part = startup.parts().objects;
        ASSERT_EQ(part, wiring.get());
        part->refresh_objects();
        if (app.settings.useDefaultObject)
            part->selection_object(app.settings.defaultObject);
        ASSERT_EQ(objects.size(), 2);
    }

    ObjectsTree* tree() const { return qobject_cast<ObjectsTree*>(ui(form1).cbObjects); }

    QModelIndex nodeOf(int position) const
    {
        QStandardItemModel* m = tree()->treeModel();
        for (int g = 0; g < m->rowCount(); ++g)
            for (int r = 0; r < m->rowCount(m->index(g, 0)); ++r) {
                const QModelIndex i = m->index(r, 0, m->index(g, 0));
                if (i.data(ObjectsTree::kPositionRole).toInt() == position)
                    return i;
            }
        return QModelIndex();
    }

    // The user picks a node in the tree's popup.
    void choose(const QModelIndex& node)
    {
        tree()->treeView()->setCurrentIndex(node);
        emit tree()->activated(node.row());
    }

    // The deferred selection fires and the selection runs to its end.
    void waitForSelection()
    {
        QElapsedTimer t;
        t.start();
        while (tree()->tmSelect().isActive() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(tree()->tmSelect().isActive());
        ASSERT_TRUE(monitor->monitor.controller.waitIdle());
        // The gauge's messages are read by a worker as well.
        ASSERT_TRUE(wiring->fuelLevels()->waitIdle());
    }

    void choosePeriod()
    {
        ui(form1).dtpB_date->setDate(QDate(2024, 3, 5));
        ui(form1).dtpB_time->setTime(QTime(9, 0));
        ui(form1).dtpE_date->setDate(QDate(2024, 3, 5));
        ui(form1).dtpE_time->setTime(QTime(11, 0));
    }

    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> wiring;
};

TEST_F(ObjectsWiringTest, AfterStartUpTheTreeShowsTheGroupsWithTheirObjects)
{
    startUp();
    ObjectsTree* t = tree();
    ASSERT_NE(t, nullptr) << "the frame's object box is the objects tree";
    EXPECT_EQ(t, form1->findChild<QComboBox*>(QStringLiteral("cbObjects")));
    EXPECT_EQ(wiring->tree(), t);
    // The tree sits where the plain box sat: in the selection group, beside
    // the period pickers.
    EXPECT_EQ(t->parentWidget(), ui(form1).dtpB_date->parentWidget());

    // Groups in the order of their first objects (5 before 7); the empty
    // group is not shown; the quote in a group name is kept.
    QStandardItemModel* m = t->treeModel();
    ASSERT_EQ(m->rowCount(), 2);
    const QModelIndex second = m->index(0, 0);
    const QModelIndex first = m->index(1, 0);
    EXPECT_EQ(second.data().toString(), QStringLiteral("Группа \"2\""));
    EXPECT_EQ(first.data().toString(), QStringLiteral("Первая"));
    ASSERT_EQ(m->rowCount(second), 1);
    ASSERT_EQ(m->rowCount(first), 1);
    EXPECT_EQ(m->index(0, 0, second).data().toString(), QStringLiteral("5: Камаз"));
    EXPECT_EQ(m->index(0, 0, first).data().toString(), QStringLiteral("7: Газель"));
    EXPECT_EQ(m->index(0, 0, second).data(ObjectsTree::kPositionRole).toInt(), 0);
    EXPECT_EQ(m->index(0, 0, first).data(ObjectsTree::kPositionRole).toInt(), 1);

    // Nothing is chosen after the refill; the box shows its prompt.
    EXPECT_EQ(t->get_select_object(), -1);
    EXPECT_EQ(monitor->selectedObject(), -1);
    EXPECT_EQ(t->currentIndex(), -1);
    EXPECT_EQ(t->placeholderText(), QStringLiteral("Выберите нужный объект"));
    EXPECT_FALSE(tree()->tmSelect().isActive());
}

TEST_F(ObjectsWiringTest, TheDefaultObjectIsChosenAtStartUpWithoutASelection)
{
    app.settings.useDefaultObject = true;
    app.settings.defaultObject = 1;
    startUp();
    EXPECT_EQ(tree()->get_select_object(), 1);
    EXPECT_EQ(monitor->selectedObject(), 1);
    EXPECT_EQ(tree()->currentText(), QStringLiteral("7: Газель"));
    EXPECT_FALSE(tree()->tmSelect().isActive()) << "the default object loads with the first selection";

    // Without the switch the stored default is not applied.
    app.settings.useDefaultObject = false;
    tree()->selection_object(-1);
    startUp();
    EXPECT_EQ(tree()->get_select_object(), -1);
}

TEST_F(ObjectsWiringTest, ChoosingAnObjectNodeLoadsItsSelection)
{
    QString values;
    for (int i = 0; i < 4; ++i)
        values += QStringLiteral("%1(7, '2024-03-05', '10:0%2:00', 55.75, %3, 100, 20, 255, 9, 'NOP')")
                      .arg(i ? QStringLiteral(",") : QString())
                      .arg(i)
                      .arg(37.60 + i * 0.001, 0, 'f', 6);
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                "satellite, contr) VALUES ")
                     + values);
    startUp();
    choosePeriod();

    // A group node is no object: nothing is loaded for it.
    choose(tree()->treeModel()->index(1, 0));
    EXPECT_EQ(monitor->selectedObject(), -1);
    waitForSelection();
    EXPECT_TRUE(monitor->monitor.selection.trackPoints.empty());

    const QModelIndex gazelle = nodeOf(1);
    ASSERT_TRUE(gazelle.isValid());
    choose(gazelle);
    EXPECT_EQ(tree()->currentText(), QStringLiteral("7: Газель"));
    EXPECT_TRUE(tree()->tmSelect().isActive()) << "the choice waits for tmSelect";
    EXPECT_EQ(tree()->tmSelect().interval(), 500);
    EXPECT_TRUE(monitor->monitor.selection.trackPoints.empty());
    waitForSelection();
    EXPECT_EQ(monitor->monitor.selection.idObj, 7);
    ASSERT_EQ(monitor->monitor.selection.trackPoints.size(), 4);
    EXPECT_EQ(monitor->panel()->chPoints->model()->rowCount(), 4);
}

TEST_F(ObjectsWiringTest, TheStatusBoardFollowsItsButton)
{
    QToolButton* button = ui(form1).btStatObjects;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, form1->findChild<QToolButton*>(QStringLiteral("btStatObjects")));
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Статусы объектов"));
    auto* board = app.window<QWidget>(u"fmStatObjects");
    ASSERT_NE(board, nullptr);
    board->move(120, 80);

    // Down from code (the restore of the window state): shown where it was.
    button->setChecked(true);
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(board->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(board->pos(), QPoint(120, 80));
    button->setChecked(false);
    EXPECT_FALSE(board->isVisible());

    // A click: on top, where the user put it; another click closes it.
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(board->isVisible());
    EXPECT_EQ(board->pos(), QPoint(120, 80));
    button->click();
    EXPECT_FALSE(board->isVisible());

    // A board without a place yet (the screen's corner, over the
    // application menu) opens inside the main window, below the ribbon.
    board->move(0, 0);
    button->click();
    EXPECT_TRUE(board->isVisible());
    EXPECT_NE(board->pos(), QPoint(0, 0));
    const int ribbonBottom = form1->geometry().top() + form1->menuWidget()->height();
    EXPECT_GE(board->pos().y(), ribbonBottom);
    EXPECT_GE(board->pos().x(), form1->geometry().left());
    button->click();

    // On a laptop's screen the board opens short enough for the map area.
    // (That it opens beside the instruments panel is checked by the screen
    // test, in a program of its own: here earlier tests of this program
    // leave the panel's place unsettled.)
    form1->resize(1366, 740);
    board->resize(board->width(), 700);
    form1->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    board->move(0, 0);
    button->click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QRect boardFrame = board->frameGeometry();
    const QWidget* map = form1->centralWidget();
    const QRect mapArea(map->mapToGlobal(QPoint(0, 0)), map->size());
    EXPECT_LE(boardFrame.bottom(), mapArea.bottom()) << "the board runs below the map area";
    EXPECT_GE(board->height(), board->minimumHeight());
    button->click();
}

TEST_F(ObjectsWiringTest, TheFuelGaugeShowsTheSelectedObjectsTanks)
{
    // One code-6 message: tank 1 raw 2048 of 4096 (40 l), tank 2 raw 1024
    // of 4096 (60 l), bit 5 of satellite: tank 2 fitted.
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                "satellite, contr) VALUES (7, '2024-03-05', '10:00:00', 55.75, 37.6, 0, %1, 6, "
                                "32, 'NOP')")
                     .arg(1024 * 65536 + 2048));
    startUp();
    obj& gazelle = objects.allObjects[1].obj;
    ASSERT_EQ(gazelle.id_obj, 7);
    gazelle.two_tanks = true;
    gazelle.minfuel1 = gazelle.minfuel2 = 0;
    gazelle.maxfuel1 = gazelle.maxfuel2 = 4096;
    gazelle.capacity1 = 40;
    gazelle.capacity2 = 60;
    choosePeriod();

    // Both in the instruments panel; "1+2" pressed at start.
    FuelGauge* gauge = form1->findChild<FuelGauge*>(QStringLiteral("FuelLevel"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(ui(form1).pGPS->isAncestorOf(gauge));
    auto* bt1 = form1->findChild<QToolButton*>(QStringLiteral("btZond1"));
    auto* bt2 = form1->findChild<QToolButton*>(QStringLiteral("btZond2"));
    auto* bt12 = form1->findChild<QToolButton*>(QStringLiteral("btZond12"));
    ASSERT_TRUE(bt1 && bt2 && bt12);
    EXPECT_TRUE(ui(form1).pGPS->isAncestorOf(bt1));
    EXPECT_TRUE(bt12->isChecked());

    // Nothing chosen: a tank button does nothing.
    bt1->click();
    EXPECT_TRUE(bt12->isChecked());
    EXPECT_FALSE(bt1->isChecked());
    EXPECT_EQ(gauge->reading().level, 0);
    // The gauge of no object: a tank of 40 l and no fuel norm in the
    // selected object's values.
    objects.sel.selCapacity1 = 75;
    objects.sel.selChargeFuel = 12.5;
    wiring->refresh_fuel_level();
    EXPECT_EQ(objects.sel.selCapacity1, 40);
    EXPECT_EQ(objects.sel.selChargeFuel, 0);

    choose(nodeOf(1));
    waitForSelection();
    EXPECT_TRUE(wiring->tanks()->isEnabled());
    EXPECT_EQ(gauge->reading().level, 35);
    EXPECT_EQ(gauge->reading().maximum, 100);
    EXPECT_TRUE(gauge->reading().text.startsWith(QStringLiteral("Расход:\n")));

    struct Case {
        QToolButton* button;
        int level;
        int maximum;
    };
    for (const Case& c : {Case{bt1, 20, 40}, Case{bt2, 15, 60}, Case{bt12, 35, 100}}) {
        c.button->click();
        EXPECT_TRUE(c.button->isChecked()) << c.button->objectName().toStdString();
        EXPECT_EQ(int(bt1->isChecked()) + int(bt2->isChecked()) + int(bt12->isChecked()), 1);
        EXPECT_EQ(gauge->reading().level, c.level) << c.button->objectName().toStdString();
        EXPECT_EQ(gauge->reading().maximum, c.maximum) << c.button->objectName().toStdString();
        EXPECT_EQ(objects.sel.selCapacity1, c.maximum) << c.button->objectName().toStdString();
    }
    // The conversion left the object's own values alone.
    EXPECT_EQ(objects.allObjects[1].obj.capacity1, 40);
    EXPECT_EQ(objects.allObjects[1].obj.capacity2, 60);

    // An object with one tank: the tank buttons are off; its gauge is empty.
    choose(nodeOf(0));
    waitForSelection();
    EXPECT_FALSE(wiring->tanks()->isEnabled());
    EXPECT_EQ(gauge->reading().level, 0);
}

// The gauge reads the period's fuel messages once per selection, on a
// worker: redrawing and panning the map, and the tank buttons, read nothing
// (a level stored meanwhile shows only after the next selection), and the
// main thread never waits for the reading.
TEST_F(ObjectsWiringTest, TheFuelGaugeReadsItsPeriodOncePerSelectionAndNeverOnARedraw)
{
    const auto level = [this](const char* time, int raw) {
        execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                    "satellite, contr) VALUES (7, '2024-03-05', '%1', 55.75, 37.6, 0, %2, 4, 0, 'NOP')")
                         .arg(QLatin1String(time))
                         .arg(raw));
    };
    // A short track, so that the map has something to draw.
    for (int i = 0; i < 5; ++i)
        execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                    "satellite, contr) VALUES (7, '2024-03-05', '09:%1:00', %2, 37.6, 0, 40, 255, "
                                    "8, 'NOP')")
                         .arg(10 + i)
                         .arg(55.75 + 0.01 * i));
    level("10:00:00", 1024);
    startUp();
    obj& gazelle = objects.allObjects[1].obj;
    ASSERT_EQ(gazelle.id_obj, 7);
    gazelle.minfuel1 = 0;
    gazelle.maxfuel1 = 4096;
    gazelle.capacity1 = 40;
    choosePeriod();
    FuelGauge* gauge = wiring->gauge();
    ASSERT_NE(gauge, nullptr);

    choose(nodeOf(1));
    waitForSelection();
    ASSERT_GE(monitor->monitor.selection.trackPoints.size(), 5);
    EXPECT_EQ(gauge->reading().level, 10);
    const int readings = wiring->fuelLevels()->readings();
    EXPECT_GE(readings, 1);

    // A newer level reaches the database; the map is redrawn and panned,
    // the tanks switched: the gauge keeps what the selection read.
    level("10:30:00", 3072);
    map->map.setViewSize(QSize(400, 300));
    map->map.curLon = 37.6;
    map->map.curLat = 55.77;
    map->map.curZoom = 12;
    int lengthSignals = 0;
    TrackLayer& track = monitor->monitor.track;
    test::FakeTrackLayerHost counting(track.host);
    counting.hooks.lengthChanged = [&] {
        ++lengthSignals;
        counting.inner->lengthChanged();
    };
    counting.attach(track);
    const auto restore = qScopeGuard([&] { track.host = counting.inner; });
    for (int i = 0; i < 4; ++i) {
        map->map.curLon += 0.002;
        map->map.refresh_screen();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(lengthSignals, 4) << "the track was drawn at each redraw";
    gazelle.two_tanks = true;
    wiring->tanks()->setEnabled(true);
    auto* bt1 = form1->findChild<QToolButton*>(QStringLiteral("btZond1"));
    ASSERT_NE(bt1, nullptr);
    bt1->click();
    ASSERT_TRUE(bt1->isChecked());
    ASSERT_TRUE(wiring->fuelLevels()->waitIdle());
    EXPECT_EQ(gauge->reading().level, 10);
    EXPECT_EQ(wiring->fuelLevels()->readings(), readings);

    // The next selection reads the period again, once, and shows the new
    // level only when the worker has read it.
    monitor->monitor.btSelectClick();
    ASSERT_TRUE(monitor->monitor.controller.waitIdle());
    ASSERT_TRUE(wiring->fuelLevels()->waitIdle());
    EXPECT_EQ(gauge->reading().level, 30);
    EXPECT_EQ(wiring->fuelLevels()->readings(), readings + 1);
}

TEST_F(ObjectsWiringTest, TheTreeRefilledAfterTheGroupsDirectoryReadShowsItsNames)
{
    startUp();
    auto* groups = app.window<TfmSprGroups>(u"fmSprGroups");
    ASSERT_NE(groups, nullptr);
    const auto roots = [this] {
        QStringList texts;
        QStandardItemModel* m = tree()->treeModel();
        for (int g = 0; g < m->rowCount(); ++g)
            texts << m->index(g, 0).data().toString();
        return texts;
    };
    ASSERT_EQ(roots(), (QStringList{QStringLiteral("Группа \"2\""), QStringLiteral("Первая")}));

    // Renamed elsewhere; the directory reads it, and the refill that
    // follows (no full load) groups by what it read.
    execOk(db(), QStringLiteral("UPDATE sgroups_objects SET name='Южная' WHERE id=1"));
    groups->show();
    ASSERT_TRUE(test::settled(groups->store()));
    groups->hide();
    startup.parts().objects->refresh_objects();
    EXPECT_EQ(roots(), (QStringList{QStringLiteral("Группа \"2\""), QStringLiteral("Южная")}));

    // A read that fails leaves the groups the tree knows.
    execOk(db(), QStringLiteral("DROP TABLE sgroups_objects"));
    ASSERT_TRUE(groups->refresh_groups());
    ASSERT_TRUE(test::settled(groups->store()));
    startup.parts().objects->refresh_objects();
    EXPECT_EQ(roots(), (QStringList{QStringLiteral("Группа \"2\""), QStringLiteral("Южная")}));
}

TEST_F(ObjectsWiringTest, TheGroupsDirectoryWorksOnTheRunsConnectionWithTheProgramsNameDialog)
{
    auto* groups = app.window<TfmSprGroups>(u"fmSprGroups");
    auto* names = app.window<TfmAddGrpObj>(u"fmAddGrpObj");
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(names, nullptr);
    const auto shown = [groups] {
        QStringList lines;
        for (int i = 0; i < groups->lb()->count(); ++i)
            lines << groups->lb()->item(i)->text();
        return lines;
    };

    // Showing the directory lists the groups in id order.
    groups->show();
    ASSERT_TRUE(test::settled(groups->store()));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Первая"), QStringLiteral("Группа \"2\""), QStringLiteral("Пустая")}));
    groups->hide();

    // "Добавить группу" names the group in the program's own name dialog.
    const TfmAddGrpObj* used = nullptr;
    groups->setNameDialogRunner([&used](TfmAddGrpObj& d) {
        used = &d;
        d.edName()->setText(QStringLiteral("Новая \"группа\""));
        return int(QDialog::Accepted);
    });
    groups->btAddClick();
    ASSERT_TRUE(test::settled(groups->store()));
    EXPECT_EQ(used, names);
    ASSERT_EQ(groups->lb()->count(), 4);
    EXPECT_EQ(groups->lb()->item(3)->text(), QStringLiteral("Новая \"группа\""));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM sgroups_objects ORDER BY id DESC LIMIT 1")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Новая \"группа\""));

    // A failing statement reaches the error panel; the list stays.
    execOk(db(), QStringLiteral("DROP TABLE sgroups_objects"));
    const int errorsBefore = app.errorLog.model()->rowCount();
    ASSERT_TRUE(groups->refresh_groups());
    ASSERT_TRUE(test::settled(groups->store()));
    ASSERT_GT(app.errorLog.model()->rowCount(), errorsBefore);
    const QString reported = app.errorLog.model()->stringList().last();
    EXPECT_TRUE(reported.contains(QStringLiteral("sgroups_objects"))) << reported.toStdString();
    EXPECT_TRUE(reported.endsWith(QStringLiteral(": TfmSprGroups"))) << reported.toStdString();
    EXPECT_EQ(groups->lb()->count(), 4);

    // The run's end takes the connection from the directory.
    wiring.reset();
    EXPECT_FALSE(groups->refresh_groups());
}

}  // namespace
}  // namespace corvane
