// The maintenance planner in the wired program: the main window's button
// opens the planner dialog, whose "Применить" stores the tasks and starts
// the timer; the notice panel lists the due tasks and its buttons work.
#include "app/planner_wiring.h"

#include "app/startup.h"
#include "analysis/windows/tfmprobeg2.h"
#include "app/wired_program.h"
#include "data/windows/planner_panels.h"
#include "data/windows/tfmcalendar.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"
#include "tests/app/whole_program_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class PlannerWiringTest : public test::WholeProgramTest {
protected:
    void SetUp() override
    {
        WholeProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        app->seams.shell.save_params.set([this] { ++saves; });
    }

    int saves = 0;
};

TEST_F(PlannerWiringTest, TheDialogStoresTheTasksAndStartsTheTimer)
{
    auto* button = form1->findChild<QToolButton*>(QStringLiteral("btCalendar"));
    ASSERT_NE(button, nullptr);
    MaintenancePlanner& planner = wired->planner().planner();
    EXPECT_FALSE(planner.calendarTimer().isActive());
    auto* dialog = app->window<TfmCalendar>(u"fmCalendar");
    ASSERT_NE(dialog, nullptr);
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->chOper[2]->setChecked(true);
        EXPECT_TRUE(dialog->cbOper[2]->isEnabled());
        EXPECT_FALSE(dialog->spOper[2]->isEnabled());
        dialog->cbOper[2]->setCurrentIndex(4);
        EXPECT_TRUE(dialog->spOper[2]->isEnabled());
        dialog->spOper[2]->setValue(15);
        dialog->AdvGlowButton2->click();
    });
    button->click();
    EXPECT_TRUE(app->settings.optimizeTaskOn);
    EXPECT_EQ(app->settings.optimizeTaskPeriod, 4);
    EXPECT_EQ(app->settings.optimizeTaskMinutes, 15);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(planner.calendarTimer().isActive());

    // Unticked again: the timer stops.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->chOper[2]->setChecked(false);
        dialog->AdvGlowButton2->click();
    });
    button->click();
    EXPECT_FALSE(planner.calendarTimer().isActive());
}

// A task that never ran shows no last-run date, and "Применить" keeps it
// never run; a task that ran shows its day.
TEST_F(PlannerWiringTest, ATaskThatNeverRanShowsNoDateAndStaysNeverRun)
{
    app->settings.optimizeTaskLastRun = 0;
    app->settings.backupTaskLastRun = toDayCount(QDateTime(QDate(2024, 3, 5), QTime(6, 30)));
    auto* button = form1->findChild<QToolButton*>(QStringLiteral("btCalendar"));
    ASSERT_NE(button, nullptr);
    auto* dialog = app->window<TfmCalendar>(u"fmCalendar");
    ASSERT_NE(dialog, nullptr);
    QString neverShown, ranShown;
    QTimer::singleShot(0, dialog, [&] {
        neverShown = dialog->dtOper[2]->text();
        ranShown = dialog->dtOper[0]->text();
        dialog->AdvGlowButton2->click();
    });
    button->click();
    EXPECT_TRUE(neverShown.trimmed().isEmpty()) << neverShown.toStdString();
    EXPECT_EQ(ranShown, QStringLiteral("05.03.2024"));
    EXPECT_EQ(app->settings.optimizeTaskLastRun, 0.0);
}

TEST_F(PlannerWiringTest, TheNoticeShowsTheDueTasksAndCancelHidesIt)
{
    form1->show();
    app->settings.backupTaskOn = true;
    app->settings.backupTaskLastRun = 0;
    MaintenancePlanner& planner = wired->planner().planner();
    planner.tmCalendarTimer();
    QFrame* paShed = form1->plannerNoticePanel();
    ASSERT_TRUE(paShed->isVisible());
    auto* mem = paShed->findChild<QListWidget*>(QStringLiteral("mem"));
    ASSERT_NE(mem, nullptr);
    ASSERT_EQ(mem->count(), 1);
    EXPECT_EQ(mem->item(0)->text(), restr(783));
    paShed->findChild<QPushButton*>(QStringLiteral("btShed"))->click();
    EXPECT_FALSE(paShed->isVisible());
    EXPECT_EQ(app->statusLog.model()->stringList().last(), restr(954));
    EXPECT_GT(app->settings.backupTaskLastRun, 40000.0);
}

// Task 4 runs the control points with the stop request cleared, and a stop
// asked meanwhile leaves it not done.
TEST_F(PlannerWiringTest, TheControlPointsTaskClearsTheStopAndReportsIt)
{
    struct Points : AnalysisControlPoints {
        App* app = nullptr;
        bool stop = false;
        bool clearedBefore = false;
        void refresh_control_points(bool) override {}
        void calc_control_points(QObject*, SettlementPointsAsker*) override {}
        // Ends as the worker's run does: a break sets the flag.
        bool calc_control_points_to_end() override
        {
            clearedBefore = !app->session.ctrlCalcBreak;
            if (stop)
                app->session.ctrlCalcBreak = true;
            return true;
        }
    } points;
    points.app = app.get();
    AnalysisControlPoints* before = app->seams.analysis.controlPoints;
    app->seams.analysis.controlPoints = &points;
    app->session.ctrlCalcBreak = true;
    bool stopped = true;
    QString why;
    EXPECT_TRUE(wired->planner().controlPointsTask(&stopped, &why));
    EXPECT_TRUE(points.clearedBefore);
    EXPECT_FALSE(stopped);
    points.stop = true;
    EXPECT_TRUE(wired->planner().controlPointsTask(&stopped, &why));
    EXPECT_TRUE(stopped);
    app->seams.analysis.controlPoints = before;
}

TEST_F(PlannerWiringTest, TheMileageTaskRunsTheMileageWindowWithoutItsButtons)
{
    auto* probeg2 = app->window<TfmProbeg2>(u"fmProbeg2");
    ASSERT_NE(probeg2, nullptr);
    QString why;
    // No objects: nothing to recompute, the run succeeds and the window
    // closes again with its buttons back.
    EXPECT_TRUE(wired->planner().mileageTask(&why)) << why.toStdString();
    EXPECT_FALSE(probeg2->isVisible());
    EXPECT_FALSE(probeg2->pa->isHidden());

    // An active object without a database: the recalculation runs and
    // its failure is the task's.
    all_obj o;
    o.obj.id_obj = 7;
    o.obj.name = QStringLiteral("Машина");
    o.obj.active = true;
    wired->program().objects().insert(o);
    EXPECT_FALSE(wired->planner().mileageTask(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(probeg2->isVisible());
}

}  // namespace
}  // namespace corvane
