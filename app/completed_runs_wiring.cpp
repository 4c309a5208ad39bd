/*
 * Places the completed-runs page in the schedule panel and answers that page's calls for settings,
 * rights, fuel, time and the connection from the running program. The constructor builds the page
 * over the store held here and feeds its object filter, first from the tree's present lists and
 * then on each listsRefreshed signal. Without a schedule panel or its completed tab no page is
 * made, and page() then returns null.
 */
#include "app/completed_runs_wiring.h"

#include "analysis/fuel_level.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "app/schedules_wiring.h"
#include "data/data_module.h"
#include "data/windows/objects_tree.h"
#include "monitor/windows/schedule_panel.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/rights_blob.h"

namespace corvane {

CompletedRunsWiring::CompletedRunsWiring(App& app, Program& program, SchedulesWiring& schedules,
                                         ObjectsWiring& objects, ReportsHost& output)
    : app_(app), program_(program), store_(program.data()),
      context_(std::make_unique<QObject>())
{
    SchedulePanel* panel = schedules.panel();
    if (!panel || !panel->pageCompleted)
        return;
    page_ = new CompletedRunsPage(store_, *this, panel->cbSched, panel->pageCompleted);
    panel->placeCompletedPage(page_);
    page_->setOutput(&output);
    if (ObjectsTree* tree = objects.tree()) {
        // The signal below reports only later refreshes, so the filter is filled once from the
        // lists the tree already holds.
        page_->setObjectItems(tree->model().lists().runFilterItems);
        // context_ is the receiver, so the connection, whose lambda holds this, ends when context_
        // is destroyed with this object. page_ is a QPointer and reads null once the page has been
        // deleted elsewhere, hence the test inside.
        QObject::connect(tree, &ObjectsTree::listsRefreshed, context_.get(), [this](const ObjectLists& lists) {
            if (page_)
                page_->setObjectItems(lists.runFilterItems);
        });
    }
}

CompletedRunsWiring::~CompletedRunsWiring()
{
    // The page may outlive this host: a reading's answer must not reach it.
    if (page_)
        page_->cancelCheckedRuns();
}

ConnectionParams CompletedRunsWiring::runsConnection()
{
    return program_.data().localParams();
}

RunReadSettings CompletedRunsWiring::readSettings()
{
    RunReadSettings s;
    // Derived from the data source at the moment of the call, so a switch of source takes effect
    // at the next reading.
    s.perObjectTables = perObjectTables(app_.settings.source());
    s.tzOffset = app_.session.tzOffset;
    s.seasonalTime = app_.settings.seasonalTime;
    s.radiusMetres = app_.settings.controlRadius;
    s.minStopSeconds = app_.settings.minStopSeconds;
    return s;
}

qint32 CompletedRunsWiring::litres(qint64 raw, qint32 idObj)
{
    return calc_fuel(program_.objects(), raw, idObj);
}

bool CompletedRunsWiring::mayDelete()
{
    // The right is stored as a denial, so the answer is inverted: a denied right gives false.
    return !app_.users.rightDenied(RightDeleteSchedule);
}

bool CompletedRunsWiring::confirmDelete()
{
    return app_.balloon.ask(restr(643), restr(644), BalloonKind::Confirmation, BalloonButtons::YesNo)
        != MessageBalloon::No;
}

void CompletedRunsWiring::statusLine(const QString& text)
{
    app_.Memo_Lines_Add(text);
}

double CompletedRunsWiring::now()
{
    return Now();
}

}  // namespace corvane
