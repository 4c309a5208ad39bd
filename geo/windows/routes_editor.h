#pragma once
// The routes panel's operations that change the routes or reach beyond
// the panel: shortening and erasing the route being laid, laying it with
// the mouse (btNavigation2), the display options, groups and subgroups,
// saving the route being laid or the loaded track, edits, deletes, copy,
// cut, paste, moves by drag and drop, and the export/import menu. Each
// editing operation checks the right to edit laid routes first; those the
// table of the routes panel marks so only pin an unpinned panel. The table
// is written through LaidRoutes; structural changes rebuild the tree with
// its open groups kept; the map is redrawn through the program's seams.
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>
#include <vector>

#include "geo/windows/modal_steps.h"
#include "map/measuring.h"

class QDialog;

namespace corvane {

class App;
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
    bool moveNode(int dragged, int target);
    // -- export and import --
    // The table into an SQL table file chosen with the save dialog, or into
    // `file`; false when cancelled or failed.
    bool TeItem12Click(const QString& file = QString());
    // The statements of a chosen file (or of `file`) run, then the tree
    // rebuilt; false when nothing ran or a statement failed.
    bool TeItem13Click(const QString& file = QString());

    // The tree built again from the table with the view kept (each route
    // whose points do not read gives one status-log line).
    void rebuild(qint32 selectId = -1, const QString& selectPath = QString());

    TfmAddR* routeDialog();
    TfmAddGroupR* groupDialog();

    // Shows a dialog modally and gives its result; tests answer instead.
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    // The moment "now" as a day count (tests fix it).
    std::function<double()> clock;

private:
    bool allowed(bool pinFirst);
    int run(QDialog* dialog);
    void failed(const QString& what, const QString& error);
    void redraw();
    void attachRouteDialog(TfmAddR* dialog);
    // The options dialog writes the run's settings and has them saved.
    void attachOptionsDialog(TfmLROptions* dialog);
    void saveNewRoute(const std::vector<LonLatPoint>& points, double length);

    App& app_;
    LaidRoutes& routes_;
    RoutesPanel& panel_;
    RoutesHost& host_;
    QPointer<TfmAddGroupR> groupDialog_;
    QPointer<TfmAddR> routeDialog_;
    QPointer<TfmLROptions> optionsDialog_;
    DialogRunner runner_;
};

}  // namespace corvane
