/*
 * Lets the old-message archives work through the program's windows without knowing them. The
 * constructor hands the object to the planner, the start-up and the options dialog; their calls go
 * straight to `archives_`, which asks back through the private host methods for a balloon, log
 * lines, progress, the dialog's list or the viewer. Windows are looked up at the moment of each
 * question, so a missing one is met there. The destructor takes back what the constructor handed
 * out.
 */
#include "app/archives_wiring.h"

#include "app/program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/windows/main_thread_progress.h"
#include "data/windows/tfmviewtext.h"
#include "monitor/archive_line_text.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tfmoptions.h"

#include <QCheckBox>

namespace corvane {

ProgramArchives::ProgramArchives(App& app, Program& program, PlannerWiring* planner,
                                 const IntakeObjects* intakeObjects)
    : app_(app),
      program_(program),
      planner_(planner),
      intakeObjects_(intakeObjects),
      distance_(app, program.objects()),
      archives_(*this, app.settings, app.session, program.data(), program.data().runner(), program.objects())
{
    if (planner_)
        planner_->cleanup = this;
    program_.startup().parts().archives = this;
    if (TfmOptions* o = options())
        o->setArchiveTools(this);
}

ProgramArchives::~ProgramArchives()
{
    // Each slot is cleared only while it still points here, so an object registered later in the
    // same place keeps its registration.
    if (planner_ && planner_->cleanup == this)
        planner_->cleanup = nullptr;
    if (program_.startup().parts().archives == this)
        program_.startup().parts().archives = nullptr;
    if (TfmOptions* o = options(); o && o->archiveTools() == this)
        o->setArchiveTools(nullptr);
}

TfmOptions* ProgramArchives::options() const
{
    return app_.forms.fmOptions.data();
}

MessageBalloon& ProgramArchives::balloon()
{
    return app_.balloon;
}

void ProgramArchives::log(const QString& line, bool append)
{
    app_.Memo_Lines_Add(line, append);
}

// An error goes to two places, the ordinary log and the separate error list; `log` writes to the
// first alone.
void ProgramArchives::reportError(const QString& line)
{
    app_.Memo_Lines_Add(line);
    app_.errors_Lines_Add(line);
}

void ProgramArchives::archivingBusy(bool on)
{
    if (Frame* frame = app_.frame())
        frame->showGlobe(on);
}

void ProgramArchives::restoringBusy(bool on)
{
    // Only the end of a restore clears the activity text; the start leaves it for the progress to
    // fill.
    if (!on) {
        if (Frame* frame = app_.frame())
            frame->setStatusText(StatusPanel::Activity, QString());
    }
    if (TfmOptions* o = options(); o && o->panel)
        o->panel->setVisible(on);
}

// With `inDialog` false, or with no options dialog, both widget pointers are null and progress is
// left to the main window.
std::unique_ptr<JobProgress> ProgramArchives::progress(bool inDialog)
{
    TfmOptions* o = options();
    // The main window's status bar, and the options dialog's bar and label.
    return std::make_unique<MainThreadProgress>(app_, 0, inDialog && o ? o->pbar1 : nullptr,
                                                inDialog && o ? o->lab2 : nullptr);
}

// The precondition of the list calls below: they use `options()` without a test, so they may be
// called only while this holds.
bool ProgramArchives::hasList() const
{
    TfmOptions* o = options();
    return o && o->lbOld;
}

void ProgramArchives::showList(const QVector<QStringList>& rows)
{
    options()->showOldList(rows);
}

int ProgramArchives::sortColumn() const
{
    return options()->oldSortColumn;
}

QStringList ProgramArchives::tickedArchives() const
{
    return options()->tickedOlds();
}

QString ProgramArchives::currentArchive() const
{
    return options()->currentOld();
}

void ProgramArchives::restoringFile(const QString& caption, const QString& name)
{
    options()->showRestoring(caption, name);
}

bool ProgramArchives::viewAsSql() const
{
    TfmOptions* o = options();
    return o->chSQL && o->chSQL->isChecked();
}

bool ProgramArchives::hasViewer() const
{
    return !app_.forms.fmViewText.isNull();
}

QString ProgramArchives::readableLine(const QString& line)
{
    // The context is built anew for each line, so a changed setting or time offset applies from
    // the next line on.
    ArchiveTextContext ctx;
    ctx.tzOffset = app_.session.tzOffset;
    ctx.seasonalTime = app_.settings.seasonalTime;
    ctx.speedInKmh = app_.settings.speedInKmh;
    ctx.infoOnlineStatus = app_.settings.infoOnlineStatus;
    ctx.coordFormat = app_.settings.coordFormat;
    ctx.objects = intakeObjects_;
    return decode_sql(line, ctx);
}

void ProgramArchives::view(const QString& text, bool asSql)
{
    auto* viewer = app_.forms.fmViewText.data();
    if (!viewer)
        return;
    viewer->clearTexts();
    if (asSql)
        viewer->showSql(text);
    else
        viewer->showDecoded(text);
    // `exec` returns only when the viewer is closed; the second clearing then drops the text,
    // which would otherwise stay in the hidden window until the next view.
    viewer->exec();
    viewer->clearTexts();
}

void ProgramArchives::refreshMap()
{
    app_.seams.map.refresh_screen();
}

}  // namespace corvane
