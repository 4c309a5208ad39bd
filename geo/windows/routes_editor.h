#pragma once
// The routes panel's operations that change the routes or reach beyond
// the panel: shortening and erasing the route being laid, laying it with
// the mouse (btNavigation2), the display options, groups and subgroups,
// saving the route being laid or the loaded track, edits, deletes, copy,
// cut, paste, moves by drag and drop, and the export/import menu. Each
// editing operation checks the right to edit laid routes first; those the
// table of the routes panel marks so only pin an unpinned panel. The table
// is written by the editor's store off the main thread: the editor plans
// a change on LaidRoutes, asks the store, keeps the asking control disabled
// until the answer and applies the answer to the tree (an answer after the
// editor is gone or while the program closes does nothing). Structural
// changes rebuild the tree from the rows the answer carries, with its open
// groups kept; the map is redrawn through the program's seams.
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>
#include <vector>

#include "geo/route_edit_store.h"
#include "geo/windows/edit_wait.h"
#include "geo/windows/modal_steps.h"
#include "map/measuring.h"

class QDialog;
class QWidget;

namespace corvane {

class App;
class ConnectionSource;
class LaidRoutes;
class RoutesPanel;
class TfmAddGroupR;
class TfmAddR;
class TfmLROptions;

// What the routes need of the rest of the program (the routes wiring).
class RoutesHost {
public:
    virtual ~RoutesHost() = default;
    virtual QSqlDatabase db() const = 0;
    virtual bool connected() const = 0;
    // btNavigation2 down or up: the editor's tools released, the mouse
    // lays route points while down.
    virtual void setRouteDrawing(bool down) = 0;
    // The loaded track's plain positions (code 255) in track order and
    // the track's length as drawn (trackLengthKm).
    virtual std::vector<LonLatPoint> trackPositions() = 0;
    virtual double trackLengthKm() = 0;
};

class RoutesEditor : public QObject {
    Q_OBJECT
public:
    RoutesEditor(App& app, LaidRoutes& routes, RoutesPanel& panel, RoutesHost& host, QObject* parent = nullptr);

    void setDialogs(TfmAddGroupR* group, TfmAddR* route, TfmLROptions* options);
    // Where the store's worker takes its connection's parameters.
    void setConnections(ConnectionSource* connections) { store_.setConnections(connections); }
    const RouteEditStore& store() const { return store_; }
    // A change or a read of the rows asked of the store and not answered
    // yet (the store takes one request at a time: edits wait for it).
    bool waiting() const { return pending_.waiting() || readTicket_ != 0 || readDue_; }

    // -- the route being laid --
    void btDelLineClick();
    void btDelRouteClick();
    void btNavigation2Click(bool down);
    void btOptions2Click();
    // -- editing --
    void btAddGroup2Click(int tag);
    void btAddRouteClick();
    void btEdit2Click();
    void btDelete2Click();
    void btCopy2Click();
    void btCut2Click();
    void btPaste2Click();
    void AdvGlowButton21Click();
    // True when the move was asked of the store (the tree is rebuilt on
    // its answer); false when refused.
    bool moveNode(int dragged, int target);
    // -- export and import --
    // The table into an SQL table file chosen with the save dialog, or into
    // `file`; false when cancelled or failed.
    bool TeItem12Click(const QString& file = QString());
    // The statements of a chosen file (or of `file`) run, then the tree
    // rebuilt (rebuild()); false when nothing ran or a statement failed.
    bool TeItem13Click(const QString& file = QString());

    // The tree built again from the table with the view kept (each route
    // whose points do not read gives one status-log line; rows that do not
    // read leave the tree as it was). The store reads the rows off the main
    // thread and the tree is built on its answer, so a held table does not
    // hold the program. Asked while another request runs, the read is asked
    // when that one has answered; asks meanwhile make one read, which
    // selects what the last of them asked for.
    void rebuild(qint32 selectId = -1, const QString& selectPath = QString());

    TfmAddR* routeDialog();
    TfmAddGroupR* groupDialog();

    // Shows a dialog modally and gives its result; tests answer instead.
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    // The moment "now" as a day count (tests fix it).
    std::function<double()> clock;

private:
    // What the awaited answer goes on with.
    enum class Step { SaveRoute, AddGroup, RenameGroup, EditRoute, Delete, Cut, Paste, Move };
    // Asks the store for `change`; the control that started it stays
    // disabled until the answer.
    void ask(const RouteChange& change, bool reread, Step step, QWidget* control, const QString& failure,
             qint32 selectId = -1, const QString& selectPath = QString());
    void answered(quint64 ticket, const RouteEditAnswer& answer);
    // The read that rebuild() left due, asked when the store is free.
    void askDueRead();
    void show(const EditStep<Step>& p, const RouteEditAnswer& answer);
    // The tree built from the rows of an answer, the view kept.
    void rebuildFrom(const RouteEditAnswer& answer, qint32 selectId, const QString& selectPath,
                     const QString& renamedFrom = QString());
    void showRows(const std::vector<LaidRouteRow>& rows, bool read, const QString& error, qint32 selectId,
                  const QString& selectPath, const QString& renamedFrom);
    bool allowed(bool pinFirst);
    int run(QDialog* dialog);
    void failed(const QString& what, const QString& error);
    void redraw();
    void attachRouteDialog(TfmAddR* dialog);
    // The options dialog writes the run's settings and has them saved.
    void attachOptionsDialog(TfmLROptions* dialog);
    void saveNewRoute(const std::vector<LonLatPoint>& points, double length, QWidget* control);

    App& app_;
    LaidRoutes& routes_;
    RoutesPanel& panel_;
    RoutesHost& host_;
    QPointer<TfmAddGroupR> groupDialog_;
    QPointer<TfmAddR> routeDialog_;
    QPointer<TfmLROptions> optionsDialog_;
    DialogRunner runner_;
    RouteChange asked_;  // the change awaited, applied on its answer
    EditWait<Step> pending_;
    // The rows' read asked by rebuild(): its ticket while it runs, and a
    // read still to ask with what it selects.
    quint64 readTicket_ = 0;
    bool readDue_ = false;
    qint32 readSelectId_ = -1;
    QString readSelectPath_;
    // Last: stopped (and waited for) before the rest goes.
    RouteEditStore store_;
};

}  // namespace corvane
