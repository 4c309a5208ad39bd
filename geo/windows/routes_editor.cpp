/*
 * Turns the clicks of the routes panel into changes of the stored routes and shows the outcome in
 * the tree. An editing handler lets a plan method of LaidRoutes build a RouteChange and hands it
 * to ask; when the answer comes, show either applies that change to the tree in memory or rebuilds
 * the tree from the rows read back. Plain reads run beside this under their own ticket: rebuild
 * marks one as due and askDueRead starts it once the store is free. The route being laid lives in
 * routes_.draft and needs no store until it is saved.
 */
#include "geo/windows/routes_editor.h"

#include "data/windows/sql_table_dialogs.h"
#include "geo/laid_routes.h"
#include "geo/windows/routes_panel.h"
#include "geo/windows/tfmaddgroupr.h"
#include "geo/windows/tfmaddr.h"
#include "geo/windows/tfmlroptions.h"
#include "geo/windows/tree_edit_support.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/numtext.h"
#include "shell/rights_blob.h"
#include "platform/worker_call.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

#include <utility>

namespace corvane {

RoutesEditor::RoutesEditor(App& app, LaidRoutes& routes, RoutesPanel& panel, RoutesHost& host, QObject* parent)
    : QObject(parent), app_(app), routes_(routes), panel_(panel), host_(host)
{
    // Supplies the time given to planAddGroup and planSaveRoute for new groups and routes.
    clock = [] { return toDayCount(QDateTime::currentDateTime()); };
    RoutesPanel* p = &panel_;
    connect(p->btDelLine, &QToolButton::clicked, this, [this] { btDelLineClick(); });
    connect(p->btDelRoute, &QToolButton::clicked, this, [this] { btDelRouteClick(); });
    connect(p->btNavigation2, &QToolButton::clicked, this, [this](bool down) { btNavigation2Click(down); });
    connect(p->btOptions2, &QToolButton::clicked, this, [this] { btOptions2Click(); });
    // The tag tells the shared handler which button was used: 1 adds a group, 2 a group under the
    // selected one.
    connect(p->btAddGroup2, &QToolButton::clicked, this, [this] { btAddGroup2Click(1); });
    connect(p->btAddSubGroup2, &QToolButton::clicked, this, [this] { btAddGroup2Click(2); });
    connect(p->btAddRoute, &QToolButton::clicked, this, [this] { btAddRouteClick(); });
    connect(p->btEdit2, &QToolButton::clicked, this, [this] { btEdit2Click(); });
    connect(p->btDelete2, &QToolButton::clicked, this, [this] { btDelete2Click(); });
    connect(p->btCopy2, &QToolButton::clicked, this, [this] { btCopy2Click(); });
    connect(p->btCut2, &QToolButton::clicked, this, [this] { btCut2Click(); });
    connect(p->btPaste2, &QToolButton::clicked, this, [this] { btPaste2Click(); });
    connect(p->AdvGlowButton21, &QToolButton::clicked, this, [this] { AdvGlowButton21Click(); });
    connect(p->TeItem12, &QAction::triggered, this, [this] { TeItem12Click(); });
    connect(p->TeItem13, &QAction::triggered, this, [this] { TeItem13Click(); });
    connect(&routes_.model, &BookmarkTreeModel::moveRequested, this,
            [this](int dragged, int target) { moveNode(dragged, target); });
    connect(&store_, &RouteEditStore::answered, this, &RoutesEditor::answered);
}

void RoutesEditor::setDialogs(TfmAddGroupR* group, TfmAddR* route, TfmLROptions* options)
{
    groupDialog_ = group;
    // Cleared first, so that passing null makes routeDialog() create a dialog on first use.
    routeDialog_ = nullptr;
    if (route)
        attachRouteDialog(route);
    optionsDialog_ = options;
    if (options)
        attachOptionsDialog(options);
}

void RoutesEditor::attachRouteDialog(TfmAddR* dialog)
{
    routeDialog_ = dialog;
    // A colour picked in the dialog becomes the colour picked last, saved.
    connect(dialog, &TfmAddR::colourPicked, this, [this](qint32 c) {
        // Taken over at the moment of picking, so it stays even if the dialog is then cancelled.
        // saveNewRoute relies on this: it reads pickedColor, not the dialog's colour.
        routes_.pickedColor = c;
        app_.seams.shell.save_params();
    });
}

TfmAddR* RoutesEditor::routeDialog()
{
    // Created on first use with the main window as parent, which then owns it.
    if (!routeDialog_)
        attachRouteDialog(new TfmAddR(app_.mainWindow()));
    return routeDialog_;
}

TfmAddGroupR* RoutesEditor::groupDialog()
{
    if (!groupDialog_)
        groupDialog_ = new TfmAddGroupR(app_.mainWindow());
    return groupDialog_;
}

int RoutesEditor::run(QDialog* dialog)
{
    return runDialog(runner_, dialog);
}

void RoutesEditor::attachOptionsDialog(TfmLROptions* dialog)
{
    dialog->attach(&app_.settings);
    // Attaching the same dialog again would otherwise add a second connection, and each change
    // would save the settings twice.
    QObject::disconnect(dialog, &TfmLROptions::settingsChanged, this, nullptr);
    connect(dialog, &TfmLROptions::settingsChanged, this, [this] { app_.seams.shell.save_params(); });
}

// The gate for the editing handlers: no request running, the right not denied, a connection
// present. Failing any of these ends the action without a message from here.
bool RoutesEditor::allowed(bool pinFirst)
{
    if (waiting())
        return false;
    if (app_.seams.shell.rightDenied(RightLaidRoutes))
        return false;
    if (!host_.connected())
        return false;
    // Pinning comes last because it changes the panel; an action refused for another reason leaves
    // the panel as it was.
    if (pinFirst && !panel_.lock_paLaidRoutes())
        return false;
    return true;
}

void RoutesEditor::failed(const QString& what, const QString& error)
{
    // The technical reason goes to the log only, while the balloon carries the short text.
    app_.Memo_Lines_Add(what + QStringLiteral(": ") + error);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), what, BalloonKind::Error, BalloonButtons::Ok);
}

void RoutesEditor::redraw()
{
    app_.seams.map.refresh_screen();
}

void RoutesEditor::rebuild(qint32 selectId, const QString& selectPath)
{
    if (!host_.connected())
        return;
    // Only a flag is set, so several calls while the store is busy end in a single read. The
    // selection wanted by the latest call replaces the earlier ones.
    readDue_ = true;
    readSelectId_ = selectId;
    readSelectPath_ = selectPath;
    askDueRead();
}

void RoutesEditor::askDueRead()
{
    // With the store busy the flag stays set, and answered() calls here again after the next
    // answer.
    if (!readDue_ || store_.busy())
        return;
    // Cleared before asking, so a read that is refused is logged once and not tried again with
    // every later answer.
    readDue_ = false;
    readTicket_ = store_.read();
    if (readTicket_ == 0)
        app_.Memo_Lines_Add(QStringLiteral("Маршруты не прочитаны: нет соединения с базой"));
}

void RoutesEditor::showRows(const std::vector<LaidRouteRow>& rows, bool read, const QString& error,
                            qint32 selectId, const QString& selectPath, const QString& renamedFrom)
{
    // Rows that did not read leave the tree as it was: an empty tree would
    // pass for an empty table.
    if (!read) {
        app_.Memo_Lines_Add(QStringLiteral("Маршруты не прочитаны: ") + error);
        return;
    }
    // The view has to be saved before the tree is rebuilt, since the open groups are put back from
    // it afterwards.
    RoutesPanel::ViewState view = panel_.saveView();
    // The groups that were open under the old name stay open.
    if (!renamedFrom.isEmpty())
        followRename(view.expanded, renamedFrom, selectPath);
    QStringList faults;
    // Faults in the rows are collected and logged; they do not stop the rebuilt tree from being
    // shown.
    routes_.rebuildFrom(rows, &faults);
    for (const QString& f : faults)
        app_.Memo_Lines_Add(f);
    panel_.restoreView(view, selectId, selectPath);
    redraw();
}

void RoutesEditor::rebuildFrom(const RouteEditAnswer& answer, qint32 selectId, const QString& selectPath,
                               const QString& renamedFrom)
{
    // Nothing ran (the connection did not open): the failure is told already.
    if (!answer.reread)
        return;
    showRows(answer.rows, answer.rowsRead, answer.rowsError, selectId, selectPath, renamedFrom);
}

// `reread` must fit the way show() treats the step. Adding a group and saving or editing a route
// pass false and are applied in memory; renaming, deleting, cutting, pasting and moving pass true,
// because they end in rebuildFrom, which does nothing without a reread.
void RoutesEditor::ask(const RouteChange& change, bool reread, Step step, QWidget* control, const QString& failure,
                       qint32 selectId, const QString& selectPath)
{
    // The change is remembered only when its ticket is really awaited, so asked_ belongs to the
    // pending step.
    if (pending_.await(store_.change(change, reread), step, control, failure, selectId, selectPath))
        asked_ = change;
}

void RoutesEditor::answered(quint64 ticket, const RouteEditAnswer& answer)
{
    // readTicket_ is 0 while no read is awaited, so the test for 0 keeps such a ticket from
    // passing for a read.
    if (ticket != 0 && ticket == readTicket_) {
        readTicket_ = 0;
        // While the program closes, the answer is used up but neither the tree nor the map is
        // touched.
        if (!programClosing()) {
            // A connection that did not open read nothing: its reason is the answer's.
            if (answer.reread)
                showRows(answer.rows, answer.rowsRead, answer.rowsError, readSelectId_, readSelectPath_, QString());
            else
                showRows({}, false, answer.error, -1, QString(), QString());
        }
    } else {
        EditStep<Step> p;
        if (pending_.take(ticket, &p))
            show(p, answer);
    }
    // An answer may have freed the store, so a read put off by askDueRead gets its chance here,
    // whichever kind of answer it was.
    askDueRead();
}

void RoutesEditor::show(const EditStep<Step>& p, const RouteEditAnswer& answer)
{
    // Taken out and reset at once, so a request started from a message below can set asked_ anew.
    const RouteChange change = std::exchange(asked_, RouteChange{});
    switch (p.step) {
    case Step::SaveRoute: {
        if (!answer.ok)
            return failed(p.what, answer.error);
        // Saved before the new route enters the tree; afterwards the route is selected by the id
        // that the store's answer brought.
        const RoutesPanel::ViewState view = panel_.saveView();
        routes_.applySaveRoute(change, answer);
        panel_.restoreView(view, qint32(answer.id));
        panel_.tvRoutes->setFocus();
        return;
    }
    case Step::AddGroup:
        // The store can find the name taken although planAddGroup saw no duplicate when the change
        // was planned. The tree is then left alone.
        if (answer.groupTaken) {
            app_.balloon.ask(restr(360), restr(361) + p.selectPath + restr(362), BalloonKind::Warning,
                             BalloonButtons::Ok);
            return;
        }
        if (!answer.ok)
            return failed(p.what, answer.error);
        routes_.applyAddGroup(change);
        panel_.restoreView({}, -1, p.selectPath);
        panel_.tvRoutes->setFocus();
        return;
    case Step::RenameGroup:
        if (!answer.ok)
            return failed(p.what, answer.error);
        // The old path goes along as renamedFrom, so that groups open under it are found under the
        // new path, which is also selected.
        return rebuildFrom(answer, -1, change.newPath, change.path);
    case Step::EditRoute:
        if (!answer.ok)
            return failed(p.what, answer.error);
        // The route is changed in place, so the tree keeps its view and only the map is drawn
        // again.
        routes_.applyEditRoute(change);
        return redraw();
    case Step::Delete:
    case Step::Cut:
    case Step::Paste:
        // No return after the failure: part of the change may have been written, as with a paste
        // that is incomplete, so the tree is rebuilt from the rows that came back.
        if (!answer.ok)
            failed(p.what, answer.error);
        return rebuildFrom(answer, -1, QString());
    case Step::Move:
        if (!answer.ok) {
            // A failed move leaves the tree as it was.
            failed(p.what, answer.error);
            return;
        }
        // A moved route is selected again by its id; a moved group was asked with -1 and has no id
        // to select.
        return rebuildFrom(answer, p.selectId, QString());
    }
}

// -- the route being laid --

void RoutesEditor::btDelLineClick()
{
    // The result of pinning is ignored here, because the draft is only in memory and can be edited
    // either way.
    panel_.lock_paLaidRoutes();
    LaidRouteDraft& d = routes_.draft;
    if (d.newRoutePoints.empty())
        return;
    d.newRoutePoints.pop_back();
    // Worked out anew from the points left, not by subtracting the last leg.
    d.edLLength = refresh_length(d.newRoutePoints);
    panel_.showDraftLength();
    redraw();
}

void RoutesEditor::btDelRouteClick()
{
    panel_.lock_paLaidRoutes();
    LaidRouteDraft& d = routes_.draft;
    if (d.newRoutePoints.empty())
        return;
    const int answer = app_.balloon.ask(restr(358), restr(359), BalloonKind::Warning, BalloonButtons::YesNo);
    if (answer == MessageBalloon::No)
        return;
    // Points and length text are cleared together, or the panel would show a length for a route
    // that is gone.
    d.newRoutePoints.clear();
    d.edLLength.clear();
    panel_.showDraftLength();
    redraw();
}

void RoutesEditor::btNavigation2Click(bool down)
{
    host_.setRouteDrawing(down);
    // The length is switched on when drawing starts; stopping leaves the box as it is.
    if (down)
        panel_.chLength->setChecked(true);
    panel_.lock_paLaidRoutes();
}

void RoutesEditor::btOptions2Click()
{
    panel_.lock_paLaidRoutes();
    if (!optionsDialog_) {
        optionsDialog_ = new TfmLROptions(app_.mainWindow());
        attachOptionsDialog(optionsDialog_);
    }
    if (run(optionsDialog_) == QDialog::Accepted) {
        // The route being laid takes the new colour only when the options are accepted.
        routes_.draft.newRouteColor = app_.settings.newRouteColor;
        redraw();
    }
}

// -- editing --

void RoutesEditor::btAddGroup2Click(int tag)
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    // A subgroup needs a group to hold it, so no selection or a selected route ends the action
    // before the dialog opens.
    if (tag == 2 && (sel < 0 || routes_.isRoute(sel)))
        return;
    TfmAddGroupR* d = groupDialog();
    if (run(d) != QDialog::Accepted)
        return;
    QString path;
    RouteChange change;
    // Planning only prepares the change; the tree gets the group in show(), after the store has
    // confirmed it. `path` serves both the duplicate message and the later selection.
    switch (routes_.planAddGroup(sel, tag, d->name(), clock(), &path, &change)) {
    case LaidRoutes::Result::Done:
        return ask(change, false, Step::AddGroup, tag == 2 ? panel_.btAddSubGroup2 : panel_.btAddGroup2,
                   QStringLiteral("Группа не добавлена"), -1, path);
    case LaidRoutes::Result::Duplicate:
        app_.balloon.ask(restr(360), restr(361) + path + restr(362), BalloonKind::Warning, BalloonButtons::Ok);
        return;
    case LaidRoutes::Result::Failed:
    case LaidRoutes::Result::Nothing:
        return;
    }
}

// Shared end of saving a drawn route and saving a track: both bring their points and length, and
// `control` is the button that started it.
void RoutesEditor::saveNewRoute(const std::vector<LonLatPoint>& points, double length, QWidget* control)
{
    TfmAddR* d = routeDialog();
    d->prepare(routes_.pickedColor);
    if (run(d) != QDialog::Accepted)
        return;
    RouteChange change;
    // The selection is read after the dialog has closed, so the route goes by the node selected at
    // that moment.
    if (routes_.planSaveRoute(panel_.selectedNode(), d->name(), routes_.pickedColor, length, points, clock(),
                              &change) != LaidRoutes::Result::Done)
        return;
    ask(change, false, Step::SaveRoute, control, QStringLiteral("Маршрут не сохранен"));
}

void RoutesEditor::btAddRouteClick()
{
    if (!allowed(true))
        return;
    const LaidRouteDraft& d = routes_.draft;
    // One point makes no line, so at least two are needed.
    if (d.newRoutePoints.size() < 2)
        return;
    bool ok = false;
    double length = parseDouble(panel_.edLLength->text(), &ok);
    // A length that cannot be parsed, an empty field for instance, is saved as 0 and does not stop
    // the save.
    if (!ok)
        length = 0;
    saveNewRoute(d.newRoutePoints, length, panel_.btAddRoute);
}

void RoutesEditor::AdvGlowButton21Click()
{
    // Tested before allowed(), so a click without a selection does not pin the panel.
    if (panel_.selectedNode() < 0)
        return;
    if (!allowed(true))
        return;
    // A copy, so a track that goes on changing while the dialog is open does not alter what is
    // saved.
    const std::vector<LonLatPoint> positions = host_.trackPositions();
    if (positions.size() < 2)
        return;
    saveNewRoute(positions, host_.trackLengthKm(), panel_.AdvGlowButton21);
}

void RoutesEditor::btEdit2Click()
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    if (sel < 0)
        return;
    TfmAddR* d = routeDialog();
    RouteChange change;
    // One button serves both kinds of node. For a group only the name is taken from the dialog; a
    // route also takes its colour.
    if (!routes_.isRoute(sel)) {
        const QString caption = routes_.tree.node(sel).text;
        d->prepare(routes_.pickedColor, &caption);
        if (run(d) != QDialog::Accepted)
            return;
        const QString newName = d->name();
        const LaidRoutes::Result r = routes_.planRenameGroup(sel, newName, &change);
        if (r == LaidRoutes::Result::Duplicate) {
            app_.balloon.ask(restr(360), restr(361) + newName + restr(362), BalloonKind::Warning,
                             BalloonButtons::Ok);
            return;
        }
        // Any result other than Done or Duplicate asks nothing and says nothing.
        if (r == LaidRoutes::Result::Done)
            ask(change, true, Step::RenameGroup, panel_.btEdit2, QStringLiteral("Группа не переименована"));
        return;
    }
    // Held by value, so the name and colour handed to the dialog do not depend on the tree while
    // it is open.
    const ArtLaidRoute route = routes_.route(sel);
    d->prepare(route.color, &route.name);
    const int answer = run(d);
    if (answer != QDialog::Accepted)
        return;
    if (routes_.planEditRoute(sel, d->name(), d->colour(), &change) != LaidRoutes::Result::Done)
        return redraw();
    ask(change, false, Step::EditRoute, panel_.btEdit2, QStringLiteral("Маршрут не изменен"));
}

void RoutesEditor::btDelete2Click()
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    if (sel < 0)
        return;
    const int answer = app_.balloon.ask(restr(369), restr(370) + routes_.tree.node(sel).text + restr(371),
                                        BalloonKind::Confirmation, BalloonButtons::YesNo);
    // Only a clear yes goes on; closing the question in another way deletes nothing.
    if (!MessageBalloon::confirmed(answer))
        return;
    RouteChange change;
    if (routes_.planDeleteNode(sel, &change) == LaidRoutes::Result::Done)
        ask(change, true, Step::Delete, panel_.btDelete2, QStringLiteral("Маршрут не удален"));
}

void RoutesEditor::btCopy2Click()
{
    // Copying changes no table, so the panel is not pinned, but it is still refused while a
    // request runs.
    if (!allowed(false))
        return;
    routes_.copyToClipboard(panel_.selectedNode(), false);
}

void RoutesEditor::btCut2Click()
{
    if (!allowed(true))
        return;
    const int sel = panel_.selectedNode();
    RouteChange change;
    // The copy comes first and must succeed before the deletion is even planned, so a branch that
    // did not reach the clipboard is not deleted. If either fails, nothing is asked and the tree
    // is read again.
    if (routes_.copyToClipboard(sel, true) != LaidRoutes::Result::Done ||
        routes_.planDeleteNode(sel, &change) != LaidRoutes::Result::Done)
        return rebuild();
    ask(change, true, Step::Cut, panel_.btCut2, QStringLiteral("Ветка не вырезана"));
}

void RoutesEditor::btPaste2Click()
{
    if (!allowed(true))
        return;
    RouteChange change;
    // A paste that cannot be planned writes nothing; the tree is just read again.
    if (routes_.planPaste(panel_.selectedNode(), &change) != LaidRoutes::Result::Done)
        return rebuild();
    ask(change, true, Step::Paste, panel_.btPaste2, QStringLiteral("Ветка вставлена не полностью"));
}

bool RoutesEditor::moveNode(int dragged, int target)
{
    if (waiting() || !host_.connected())
        return false;
    // Kind and id are read before planMove, while the node number surely still means the dragged
    // node. A group gets -1, which selects nothing afterwards.
    const bool route = routes_.isRoute(dragged);
    const qint32 id = route ? routes_.route(dragged).id : -1;
    RouteChange change;
    if (routes_.planMove(dragged, target, &change) != LaidRoutes::Result::Done)
        return false;
    ask(change, true, Step::Move, nullptr, QStringLiteral("Ветка не перемещена"), id);
    // True says that the move was asked for, not that it is done; a failure is told later by
    // show().
    return true;
}

// -- export and import --

bool RoutesEditor::TeItem12Click(const QString& file)
{
    if (!host_.connected())
        return false;
    // Runs directly on the program's connection, not through the store, so its result is known on
    // return.
    return ExportTable(app_, host_.db(), QStringLiteral("laidroutes"), restr(539), nullptr, nullptr, file);
}

bool RoutesEditor::TeItem13Click(const QString& file)
{
    if (!host_.connected())
        return false;
    const SqlRunResult r = ImportTable(app_, host_.db(), restr(540), nullptr, QString(), file);
    // Read again after a failed import as well, since some rows may already have been written.
    rebuild();
    return r.ok();
}

}  // namespace corvane
