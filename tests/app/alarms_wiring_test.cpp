// The alarm list in the whole program as its entry wires it, on a real
// database: a refresh through the monitor seam (as the tracking timer and
// the data sources call it) fills the panel and pins it, a click on the
// row acknowledges it under the logged-in user's login, and the status
// board shows the object's pending alarm.
#include "app/alarms_wiring.h"
#include "app/service_plans_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "data/data_module.h"
#include "data/windows/objects_tree.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "monitor/windows/alarm_panel.h"
#include "monitor/windows/tfmstatobjects.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/app/russian_texts_shown.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/counting_map_screen.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

class AlarmsWholeProgram : public test::WiredProgramTest {
protected:
    AlarmsWholeProgram() : WiredProgramTest(QStringLiteral("alm")) {}

    // The reload the tracking pass asks for reads on the list's worker:
    // wait for its rows.
    void settleAlarms()
    {
        const AlarmList& list = wired()->alarms().list();
        QElapsedTimer t;
        t.start();
        while (list.reading() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(list.reading());
    }
    void reloadAlarms()
    {
        app().seams.monitor.refresh_alarm();
        settleAlarms();
    }
};

TEST_F(AlarmsWholeProgram, AnArrivingAlarmIsListedPinnedAndAcknowledged)
{
    app().session.busy = false;
    app().settings.useAlarms = true;
    all_obj o;
    o.obj.id_obj = 12;
    o.obj.active = true;
    o.obj.nosat_seconds = 86400;
    o.last.message = 255;
    o.last.setMoment(localToStored(Now(), app().session.tzOffset, app().settings.seasonalTime));
    wired()->program().objects().allObjects.clear();
    wired()->program().objects().insert(o);

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, kvit) "
                                      "VALUES (12, CURDATE(), '01:00:00', 91, 0)")))
        << q.lastError().text().toStdString();
    const qint64 id = q.lastInsertId().toLongLong();

    reloadAlarms();  // as the tracking timer's reload does
    AlarmPanel* panel = wired()->alarms().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->lvAlarm->model()->rowCount(), 1);
    EXPECT_EQ(panel->lvAlarm->model()->index(0, 0).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(panel->lvAlarm->model()->index(0, 2).data().toString(), QStringLiteral("Нажата тревожная кнопка"));
    EXPECT_EQ(panel->lbAlarm->text(), QStringLiteral("Всего сообщений:1Неквитировано:1"));
    QWidget& pa = form1()->alarmsPanel();
    EXPECT_TRUE(form1()->isPanelOpen(&pa));
    EXPECT_TRUE(form1()->isPanelPinned(&pa));
    EXPECT_EQ(wired()->program().objects().allObjects[0].alarm_open, 1);

    // The board shows the pending alarm's background.
    TfmStatObjects* board = app().forms.fmStatObjects.data();
    ASSERT_NE(board, nullptr);
    board->refresh_stats();
    EXPECT_EQ(wired()->alarms().board().cell(0).background, 1);

    panel->lvAlarm->selectRow(0);
    panel->AdvGlowButton22->click();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT kvit, namek FROM gps_coords WHERE id=%1").arg(id)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), app().users.user(app().session.curUserIndex).login);
    EXPECT_EQ(panel->lbAlarm->text(), QStringLiteral("Всего сообщений:1Неквитировано:0"));
}

// The deferred object change of the main window tells the board each newly
// chosen object: its cell is the selected one, and the frame is drawn there.
TEST_F(AlarmsWholeProgram, TheBoardFollowsTheObjectChosenInTheMainWindow)
{
    app().session.busy = false;
    Objects& objects = wired()->program().objects();
    objects.allObjects.clear();
    for (qint32 id : {12, 15, 19}) {
        all_obj o;
        o.obj.id_obj = id;
        o.obj.name = QStringLiteral("Объект %1").arg(id);
        o.obj.active = true;
        objects.insert(o);
    }
    wired()->objects().refresh_objects();
    auto* tree = qobject_cast<ObjectsTree*>(test::ui(form1()).cbObjects);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->count(), 3);
    TfmStatObjects* board = app().forms.fmStatObjects.data();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->selectedCell, -1);

    for (int chosen : {2, 0}) {
        ASSERT_TRUE(tree->selection_object(chosen));
        tree->tmSelect().stop();
        wired()->monitor().monitor.tmSelectTimer();
        ASSERT_TRUE(wired()->monitor().monitor.controller.waitIdle());
        EXPECT_EQ(board->selectedCell, chosen);
    }
    // The frame stands around the chosen cell, not around the others.
    board->refresh_stats();
    board->refresh_frame(false);
    const QImage& grid = board->gridImage();
    ASSERT_GE(grid.width(), 3 * 41);
    const QRgb back = grid.pixel(41 * 2 + 1, 1);
    const QRgb frame = grid.pixel(1, 20);
    EXPECT_NE(frame, back);
    EXPECT_GT(qRed(frame), qBlue(frame));

    // Choosing nothing leaves the board's choice alone.
    ASSERT_TRUE(tree->selection_object(-1));
    wired()->monitor().monitor.tmSelectTimer();
    EXPECT_EQ(board->selectedCell, 0);
}

// New alarms pin the panel: it is opened and pinned, the map picture is
// emptied and redrawn and the overlay box goes back to the left edge; a
// pinned panel is left as it is.
TEST_F(AlarmsWholeProgram, PinningTheAlarmPanelRedrawsTheMapWithTheOverlayBoxAtTheLeft)
{
    QWidget& pa = form1()->alarmsPanel();
    form1()->setPanelOpen(&pa, false);
    test::CountingMapScreen screen;
    MapScreen* const mapScreen = app().seams.map.screen;
    app().seams.map.screen = &screen;
    wired()->map().zoom.overlayBoxLeft = 140;

    wired()->alarms().lock_paAlarm();
    EXPECT_TRUE(form1()->isPanelOpen(&pa));
    EXPECT_TRUE(form1()->isPanelPinned(&pa));
    EXPECT_EQ(screen.clears, 1);
    EXPECT_EQ(screen.redraws, 1);
    EXPECT_EQ(wired()->map().zoom.overlayBoxLeft, 5);

    wired()->map().zoom.overlayBoxLeft = 140;
    wired()->alarms().lock_paAlarm();
    EXPECT_EQ(screen.clears, 1);
    EXPECT_EQ(screen.redraws, 1);
    EXPECT_EQ(wired()->map().zoom.overlayBoxLeft, 140);
    app().seams.map.screen = mapScreen;
}

// The panel's captions, its column captions, items, hints and time menus
// follow the language switch, and so do the totals; Russian comes back.
TEST_F(AlarmsWholeProgram, TheAlarmPanelFollowsTheLanguageSwitch)
{
    app().session.busy = false;
    app().settings.useAlarms = true;
    reloadAlarms();
    AlarmPanel* panel = wired()->alarms().panel();
    ASSERT_NE(panel, nullptr);
    const QString russianTotals = panel->lbAlarm->text();
    ASSERT_TRUE(russianTotals.startsWith(QString::fromUtf8("Всего сообщений:"))) << russianTotals.toStdString();
    EXPECT_GT(test::russianTextsShown(panel).size(), 20);

    Language& lang = Language::instance();
    lang.start();  // the program entry's scan of the translation files
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    const QStringList left = test::russianTextsShown(panel);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    EXPECT_EQ(panel->AdvGlowButton22->text(), "Acknowledge the selected message");
    EXPECT_EQ(panel->lvAlarm->model()->headerData(3, Qt::Horizontal).toString(), "Acknowledged");
    EXPECT_EQ(panel->cbMessage->itemText(6), "No satellite data for an hour or more");
    EXPECT_EQ(panel->pm2->actions().value(0)->text(), "End of the day");
    EXPECT_TRUE(panel->lbAlarm->text().startsWith(QStringLiteral("Total messages:")))
        << panel->lbAlarm->text().toStdString();
    // A refresh in English composes English totals.
    reloadAlarms();
    EXPECT_TRUE(panel->lbAlarm->text().startsWith(QStringLiteral("Total messages:")));

    lang.setlanguage(0);
    lang.refresh_sgs();
    EXPECT_EQ(panel->AdvGlowButton22->text(), QString::fromUtf8("Квитировать выбранное сообщение"));
    EXPECT_EQ(panel->lvAlarm->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Объект"));
    EXPECT_EQ(panel->lbAlarm->text(), russianTotals);
}

// A control-point run that raised alarms tells the plan timer through the
// events flag; its next tick (on a fake clock, the day and the reminder not
// due) reloads the list once and clears the flag.
TEST_F(AlarmsWholeProgram, ThePlanTimerReloadsTheListAfterControlPointEvents)
{
    app().session.busy = false;
    ServicePlansWiring& plans = wired()->plans();
    plans.tmPlan().stop();
    double now = Now();
    plans.clock = [&now] { return now; };
    plans.timerState() = PlanTimerState{std::floor(now), std::floor(now), now};
    const AlarmList& list = wired()->alarms().list();
    reloadAlarms();
    ASSERT_TRUE(list.rows().isEmpty());

    QSqlQuery q(db());
    const QString insert = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, kvit) "
                                          "VALUES (12, CURDATE(), '00:00:01', 241, 0)");
    ASSERT_TRUE(q.exec(insert)) << q.lastError().text().toStdString();
    // No events: the tick leaves the list alone.
    now += 1.0 / 86400;
    plans.tmPlanTimer();
    settleAlarms();
    EXPECT_TRUE(list.rows().isEmpty());

    app().session.ctrlEventsChanged = true;
    now += 1.0 / 86400;
    plans.tmPlanTimer();
    EXPECT_FALSE(app().session.ctrlEventsChanged);
    settleAlarms();
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.rows()[0].idObj, 12);

    // Once: the next tick does not read again.
    ASSERT_TRUE(q.exec(insert)) << q.lastError().text().toStdString();
    now += 1.0 / 86400;
    plans.tmPlanTimer();
    settleAlarms();
    EXPECT_EQ(list.rows().size(), 1);
}

}  // namespace
}  // namespace corvane
