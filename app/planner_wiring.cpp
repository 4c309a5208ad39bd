/*
 * Connects the maintenance planner to the program: it carries out the planner's tasks, holds the
 * planner and its panels, and gives the main window a calendar button. The planner is built on
 * this object and calls back through the task methods, which pass the work to other parts and
 * return its success, with *error for the failure text. Start-up reaches the planner through
 * parts().planner, which is set last, once the planner has its view.
 */
#include "app/planner_wiring.h"

#include "app/program.h"
#include "app/program_bases.h"
#include "data/windows/planner_panels.h"
#include "data/windows/tfmcalendar.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"

#include <QGroupBox>
#include <QToolButton>

namespace corvane {
namespace {

// Returns false in every case, so that a task can end with it directly; the line is logged and,
// when the caller passes error, copied there.
bool notBuilt(App& app, const QString& what, QString* error)
{
    const QString line = QStringLiteral("%1: в этой версии программы не встроено").arg(what);
    app.Memo_Lines_Add(line);
    if (error)
        *error = line;
    return false;
}

}  // namespace

PlannerWiring::PlannerWiring(App& app, TForm1& form, Program& program)
    : app_(app),
      program_(program),
      planner_(std::make_unique<MaintenancePlanner>(app, *this, program.shutdown()))
{
    panels_ = std::make_unique<PlannerPanels>(form.plannerNoticePanel(), form.powerOffPanel(), *planner_);
    planner_->setView(panels_.get());
    if (QGroupBox* group = form.ribbonGroup(TForm1::RibbonGroup::ToolsMain)) {
        btCalendar = addCalendarButton(group);
        QObject::connect(btCalendar, &QToolButton::clicked, planner_.get(), [this] { btCalendarClick(); });
    }
    program.startup().parts().planner = this;
}

PlannerWiring::~PlannerWiring()
{
    if (program_.startup().parts().planner == this)
        program_.startup().parts().planner = nullptr;
    // panels_ is declared after planner_ and so is destroyed before it; the view is withdrawn here
    // so that the planner is not left with a dead one.
    planner_->setView(nullptr);
    planner_->calendarTimer().stop();
    planner_->shutTimer().stop();
    delete btCalendar;
}

void PlannerWiring::btCalendarClick()
{
    auto* dialog = app_.forms.fmCalendar.data();
    if (!dialog)
        return;
    dialog->setSettings(&app_.settings);
    if (dialog->exec() == QDialog::Accepted) {
        // Done flags are cleared only after Accepted, while startCalendar below runs after a
        // cancel as well.
        app_.seams.shell.save_params();
        planner_->clearDone();
    }
    planner_->startCalendar();
}

bool PlannerWiring::backupTask(QString* error)
{
    return program_.bases().backup().plannedBackup(error);
}

bool PlannerWiring::cleanupTask(QString* error)
{
    if (!cleanup)
        return notBuilt(app_, QStringLiteral("Чистка базы от устаревших записей"), error);
    return cleanup->runCleanup(error);
}

bool PlannerWiring::optimizeTask(QString* error)
{
    return program_.bases().optimization().optimize(error);
}

bool PlannerWiring::controlPointsTask(bool* stopped, QString* error)
{
    AnalysisControlPoints* points = app_.seams.analysis.controlPoints;
    // Without the analysis part the task fails before the break button or the flag is touched.
    if (!points)
        return notBuilt(app_, QStringLiteral("Расчет контрольных точек"), error);
    // The status bar's break button stops it (panel 1), cleared before.
    Frame* frame = app_.frame();
    if (frame)
        frame->showBreakButton(true);
    app_.session.ctrlCalcBreak = false;
    // The computation runs in its worker; the planner's tasks run one after
    // the other, so this one returns at its end. A close gives the wait up,
    // and the task then counts as stopped.
    if (!points->calc_control_points_to_end()) {
        *stopped = true;
        return true;
    }
    if (frame) {
        frame->showBreakButton(false);
        frame->invisible(false);
    }
    *stopped = app_.session.ctrlCalcBreak;
    // A break by the user is not a failure: the result is true and *stopped carries the
    // difference.
    return true;
}

bool PlannerWiring::mileageTask(QString* error)
{
    if (!mileage)
        return notBuilt(app_, QStringLiteral("Пересчет пробега"), error);
    return mileage->runMileage(error);
}

void PlannerWiring::clearScheduledTaskState()
{
    planner_->clearDone();
}

void PlannerWiring::startCalendar()
{
    planner_->startCalendar();
}

}  // namespace corvane
