#pragma once
// The laid routes of a run without their window: the tree (its structure,
// captions, groups and check flags kept as the bookmark tree keeps them,
// each node's ArtLaidRoute with its points beside it, so the map layer
// needs no database), its model, the route being laid (the map's object
// tools' holder, one set of fields), the colour picked last, the clipboard,
// and the operations of the routes panel that need no widget: the build
// from the table, the check states, saving the route being laid or the
// track, groups, renames, edits, deletes, copy, cut, paste and moves.
#include "geo/bookmark_tree.h"
#include "geo/laid_route.h"
#include "geo/route_store.h"
#include "geo/route_tree_model.h"
#include "map/object_tool_data.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// One copied node: its caption, its depth below the branch's top node and
// a deep copy of its data (the check flag as the tree had it).
struct RouteClipEntry {
    QString caption;
    int depth = 0;
    ArtLaidRoute data;
};
struct RouteClipboard {
    std::vector<RouteClipEntry> entries;
    bool fromCut = false;  // a cut's paste keeps the check states
    bool isEmpty() const { return entries.empty(); }
};

// The rows a paste makes, in clipboard order, under `parentPath` (empty:
// the top level): a group entry becomes a group row with its own path, a
// route entry a row in its parent's path with its points, name, colour,
// length, date and time. Copies are unchecked.
std::vector<LaidRouteRecord> pasteRouteRecords(const RouteClipboard& clipboard, const QString& parentPath);

class LaidRoutes {
public:
    explicit LaidRoutes(LaidRouteDraft& draft);

    BookmarkTree tree;                 // structure and check flags
    std::vector<ArtLaidRoute> routes;  // the data of node n
    RouteTreeModel model{tree, routes};
    LaidRouteDraft& draft;             // the route being laid
    qint32 pickedColor = 0x0000FF;     // the colour chosen last in TfmAddR
    RouteClipboard clipboard;

    // refresh_tvLaidRoutes: the tree built again from the table. Each route
    // whose points text did not read to its end adds one line to *faults.
    bool refresh_tvLaidRoutes(QSqlDatabase db, QStringList* faults = nullptr, QString* error = nullptr);
    // The same build from rows already read (readRouteRows); the ticks set
    // since the last build are kept.
    void rebuildFrom(const std::vector<LaidRouteRow>& rows, QStringList* faults = nullptr);

    bool isRoute(int node) const;
    const ArtLaidRoute& route(int node) const { return routes[size_t(node)]; }
    bool isChecked(int node) const { return tree.node(node).data.checked; }
    // The node of a route id, -1 when none.
    int nodeOf(qint32 id) const { return tree.leafOf(id); }

    // A check box set by the user: the node and its whole subtree.
    void checkClicked(int node, bool checked);
    // btSelectAll2Click: every node, groups included.
    void checkAll(BookmarkTree::CheckAll how);
    // The flags of every route node, for save_state_routes.
    std::vector<std::pair<qint32, bool>> checkStates() const;

    // btView2Click: a route's first point; none for a group or no points.
    std::optional<LonLatPoint> startOf(int node) const;

    // -- editing (the callers check the right and the pin) --
    enum class Result { Done, Nothing, Duplicate, Failed };

    // The group path a new route goes to: the selected group's, the
    // selected route's parent's, the top level for none.
    QString groupPathFor(int selected) const;
    // Saves a route of `points` (at least 2, else Nothing) with the
    // name, colour and length into the group of `selected`, unchecked;
    // the node is added in place. *id gets the new row's id.
    Result saveRoute(QSqlDatabase db, int selected, const QString& name, qint32 color, double length,
                     const std::vector<LonLatPoint>& points, double now, qint64* id = nullptr,
                     QString* error = nullptr);
    // btAddGroup2Click: tag 1 a group beside `selected` (top level for
    // none), tag 2 a subgroup of the selected group. *path gets the path.
    Result addGroup(QSqlDatabase db, int selected, int tag, const QString& name, double now, QString* path = nullptr,
                    QString* error = nullptr);
    // btEdit2Click on a group: its path's prefix renamed in every row;
    // the tree is rebuilt.
    Result renameGroup(QSqlDatabase db, int node, const QString& name, QString* error = nullptr);
    // btEdit2Click on a route: its name and colour, in place.
    Result editRoute(QSqlDatabase db, int node, const QString& name, qint32 color, QString* error = nullptr);
    // deleteNode_fmLaidRoutes: a route by its id, a group with its branch.
    Result deleteNode(QSqlDatabase db, int node, QString* error = nullptr);
    // CutNode_fmLaidRoutes: the branch copied (and with `cut` deleted).
    Result copyNode(QSqlDatabase db, int node, bool cut, QString* error = nullptr);
    // PasteNode_fmLaidRoutes: the clipboard beside `target`.
    Result paste(QSqlDatabase db, int target, QString* error = nullptr);
    // tvRoutesDragDrop: the branch of `dragged` beside `target`, in one
    // UPDATE of l_group that keeps ids, points, colours, dates and checks;
    // a drop on the branch itself is refused (Nothing).
    Result move(QSqlDatabase db, int dragged, int target, QString* error = nullptr);

    // The same operations in three parts: plan... checks the tree and
    // gives what to write (Done with *change) or why nothing is written;
    // runRouteChange writes it on any connection; apply... changes the tree
    // from the change and its successful outcome (those that only rebuild
    // have none).
    Result planSaveRoute(int selected, const QString& name, qint32 color, double length,
                         const std::vector<LonLatPoint>& points, double now, RouteChange* change) const;
    void applySaveRoute(const RouteChange& change, const RouteChangeOutcome& outcome);
    Result planAddGroup(int selected, int tag, const QString& name, double now, QString* path,
                        RouteChange* change) const;
    void applyAddGroup(const RouteChange& change);
    Result planRenameGroup(int node, const QString& name, RouteChange* change) const;
    Result planEditRoute(int node, const QString& name, qint32 color, RouteChange* change) const;
    // The route of change.id, wherever it is in the tree now.
    void applyEditRoute(const RouteChange& change);
    Result planDeleteNode(int node, RouteChange* change) const;
    // The branch into the clipboard (a cut: marked so); Nothing for no node.
    Result copyToClipboard(int node, bool cut);
    Result planPaste(int target, RouteChange* change) const;
    Result planMove(int dragged, int target, RouteChange* change) const;

private:
    // Runs a planned change and applies it with `apply` when it succeeded.
    template <class Apply>
    Result runPlanned(QSqlDatabase db, Result planned, const RouteChange& change, QString* error, Apply apply);
    int addInPlace(const QString& group, const ArtLaidRoute& data);
    QString parentPath(int node) const;
};

}  // namespace corvane
