/*
 * Keeps a tree of laid routes and their groups in step with a database table. `tree` holds the
 * structure and the ticks, while `routes` holds the route data under the same node indexes, with a
 * default, nameless entry for a group. An editing call lets a plan method check the request and
 * fill a RouteChange, runPlanned writes it, and an apply step may then update the tree. Saving or
 * editing a route and adding a group are applied in place; renaming, deleting, pasting and moving
 * show only after rebuildFrom. Node indexes do not outlive a rebuild, so routes are found again by
 * id.
 */
#include "geo/laid_routes.h"

#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_edit.h"
#include "geo/bookmark_node.h"

#include <QHash>

#include <cmath>

namespace corvane {

namespace {

// A route at the top level has no group; it is filed where the next tree
// build would file it.
QString routeGroup(const QString& path)
{
    return path.isEmpty() ? undefinedGroupName() : path;
}

// Carries only what the tree needs to place and show a leaf; date, length, colour and points stay
// in `routes`.
BookmarkRow structureRow(const QString& group, const ArtLaidRoute& r)
{
    BookmarkRow row;
    row.id = r.id;
    row.group = group;
    row.name = r.name;
    row.checked = r.checked;
    // A route leaf is a "bookmark" of the structure: a name and no group marks.
    row.lon = 0;
    row.lat = 0;
    row.level = 0;
    return row;
}

}  // namespace

// Relies on the entries standing parent before child, as copyToClipboard writes them. A group
// becomes a record with its full path and no name, a route becomes one with its group's path and
// its own name.
std::vector<LaidRouteRecord> pasteRouteRecords(const RouteClipboard& clipboard, const QString& parentPath)
{
    std::vector<LaidRouteRecord> out;
    struct Level {
        int depth;
        QString path;
    };
    // The ancestors of the current entry, outermost first, with depths strictly rising.
    std::vector<Level> chain;
    for (const RouteClipEntry& e : clipboard.entries) {
        // Drops whatever is not an ancestor of this entry. With depths 0, 1, 2, 1 the last entry
        // removes the 2 and the earlier 1, so its parent is the entry at depth 0.
        while (!chain.empty() && chain.back().depth >= e.depth)
            chain.pop_back();
        const QString parent = chain.empty() ? parentPath : chain.back().path;
        LaidRouteRecord r;
        // Ticks survive a cut and paste, but the records of a plain copy start unticked.
        r.checked = clipboard.fromCut && e.data.checked;
        if (no_route(e.data)) {
            r.group = childPath(parent, e.caption);
        } else {
            r.group = routeGroup(parent);
            r.name = e.data.name;
            r.date = e.data.date;
            r.time = e.data.time;
            r.length = e.data.length;
            r.color = e.data.color;
            r.points = e.data.points;
        }
        // Routes are pushed too; a route has no deeper entries after it, so the next entry pops it
        // before its path could serve as a parent.
        chain.push_back({e.depth, childPath(parent, e.caption)});
        out.push_back(std::move(r));
    }
    return out;
}

LaidRoutes::LaidRoutes(LaidRouteDraft& d) : draft(d) {}

// The tree is rebuilt even when the reading fails, from whatever rows were delivered; the return
// value tells whether the reading succeeded.
bool LaidRoutes::refresh_tvLaidRoutes(QSqlDatabase db, QStringList* faults, QString* error)
{
    std::vector<LaidRouteRow> rows;
    const bool ok = readRouteRows(db, rows, error);
    rebuildFrom(rows, faults);
    return ok;
}

// Works in three passes: remember the ticks, build the tree anew from `rows`, put the ticks back.
// Routes are matched by id and groups by path, since node indexes change; a renamed group
// therefore does not find its old tick.
void LaidRoutes::rebuildFrom(const std::vector<LaidRouteRow>& rows, QStringList* faults)
{
    // The ticks set since the tree was built reach the table only when they
    // are saved: a route or group already in the tree keeps its tick.
    QHash<qint32, bool> routeTicks;
    QHash<QString, bool> groupTicks;
    for (int n = 0; n < tree.size(); ++n) {
        if (isRoute(n))
            routeTicks.insert(routes[size_t(n)].id, tree.node(n).data.checked);
        else
            groupTicks.insert(tree.pathOf(n), tree.node(n).data.checked);
    }
    model.beginRebuild();
    // The selected index refers to the old tree and would point at another node, or at none, after
    // the build.
    model.setSelectedNode(-1);
    tree.clear();
    routes.clear();
    for (const LaidRouteRow& r : rows) {
        const int leaf = tree.addRow(structureRow(r.group, r.route));
        // One row may add several nodes, its groups as well as its leaf, so `routes` is brought to
        // the tree's size after each row. The entries in between stay default and so count as
        // groups.
        routes.resize(size_t(tree.size()));
        if (leaf >= 0)
            routes[size_t(leaf)] = r.route;
        // A row whose points were faulty still gets its leaf; the fault is only reported.
        if (faults && !r.pointsFault.isEmpty())
            *faults << QStringLiteral("Маршрут \"%1\" (id %2): %3").arg(r.route.name).arg(r.id).arg(r.pointsFault);
    }
    for (int n = 0; n < tree.size(); ++n) {
        if (isRoute(n)) {
            if (const auto it = routeTicks.constFind(routes[size_t(n)].id); it != routeTicks.cend()) {
                // The tick is kept in both the tree node and the route data, so both are set.
                tree.node(n).data.checked = it.value();
                routes[size_t(n)].checked = it.value();
            }
        } else if (const auto it = groupTicks.constFind(tree.pathOf(n)); it != groupTicks.cend()) {
            tree.node(n).data.checked = it.value();
        }
    }
    model.endRebuild();
}

// Accepts any index, -1 included, so callers may pass the result of a failed lookup straight in.
bool LaidRoutes::isRoute(int node) const
{
    return node >= 0 && node < int(routes.size()) && !no_route(routes[size_t(node)]);
}

// Ticks the node with everything below it in the tree. The `checked` fields in `routes` are not
// touched here, so a current tick has to be read from the tree.
void LaidRoutes::checkClicked(int node, bool checked)
{
    tree.setSubtreeChecked(node, checked);
    model.checksChanged();
}

void LaidRoutes::checkAll(BookmarkTree::CheckAll how)
{
    tree.checkAll(how);
    model.checksChanged();
}

std::vector<std::pair<qint32, bool>> LaidRoutes::checkStates() const
{
    std::vector<std::pair<qint32, bool>> out;
    // Groups are skipped, and so are routes without a positive id, which have no row to save a
    // tick to.
    for (int n = 0; n < tree.size(); ++n)
        if (isRoute(n) && routes[size_t(n)].id > 0)
            out.emplace_back(routes[size_t(n)].id, isChecked(n));
    return out;
}

std::optional<LonLatPoint> LaidRoutes::startOf(int node) const
{
    if (!isRoute(node) || routes[size_t(node)].points.empty())
        return std::nullopt;
    return routes[size_t(node)].points.front();
}

// Gives an empty path both for a node at the top level and for an index outside the tree.
QString LaidRoutes::parentPath(int node) const
{
    const int parent = node >= 0 && node < tree.size() ? tree.node(node).parent : -1;
    return parent >= 0 ? tree.pathOf(parent) : QString();
}

// The group a new route goes to: the selected group itself, or the group around the selected
// route. Without a selection the path is empty, which routeGroup later replaces.
QString LaidRoutes::groupPathFor(int selected) const
{
    if (selected < 0 || selected >= tree.size())
        return QString();
    return isRoute(selected) ? parentPath(selected) : tree.pathOf(selected);
}

// Adds one row without rebuilding the rest, so existing nodes must keep their indexes: `routes`
// only grows at its end. Returns the new leaf, or the group's node when the row made no leaf.
int LaidRoutes::addInPlace(const QString& group, const ArtLaidRoute& data)
{
    model.beginRebuild();
    int node = tree.addRow(structureRow(group, data));
    routes.resize(size_t(tree.size()));
    if (node >= 0)
        routes[size_t(node)] = data;
    else
        node = tree.groupAt(group);
    model.endRebuild();
    return node;
}

// The common course of an edit: a plan other than Done is returned with nothing written, and
// `apply` runs only after a successful write, so the tree does not get ahead of the table.
template <class Apply>
LaidRoutes::Result LaidRoutes::runPlanned(QSqlDatabase db, Result planned, const RouteChange& change, QString* error,
                                          Apply apply)
{
    if (planned != Result::Done)
        return planned;
    const RouteChangeOutcome o = runRouteChange(db, change);
    // Tested before `ok`, so a group path found taken during the write comes back as Duplicate,
    // with `error` left untouched, and not as Failed.
    if (o.groupTaken)
        return Result::Duplicate;
    if (!o.ok) {
        if (error)
            *error = o.error;
        return Result::Failed;
    }
    apply(o);
    return Result::Done;
}

LaidRoutes::Result LaidRoutes::saveRoute(QSqlDatabase db, int selected, const QString& name, qint32 color,
                                         double length, const std::vector<LonLatPoint>& points, double now,
                                         qint64* id, QString* error)
{
    RouteChange c;
    const Result planned = planSaveRoute(selected, name, color, length, points, now, &c);
    return runPlanned(db, planned, c, error, [&](const RouteChangeOutcome& o) {
        if (id)
            *id = o.id;
        applySaveRoute(c, o);
    });
}

LaidRoutes::Result LaidRoutes::addGroup(QSqlDatabase db, int selected, int tag, const QString& name, double now,
                                        QString* path, QString* error)
{
    RouteChange c;
    const Result planned = planAddGroup(selected, tag, name, now, path, &c);
    return runPlanned(db, planned, c, error, [&](const RouteChangeOutcome&) { applyAddGroup(c); });
}

// The empty apply step leaves the old path in the tree until the next rebuild.
LaidRoutes::Result LaidRoutes::renameGroup(QSqlDatabase db, int node, const QString& name, QString* error)
{
    RouteChange c;
    const Result planned = planRenameGroup(node, name, &c);
    return runPlanned(db, planned, c, error, [](const RouteChangeOutcome&) {});
}

LaidRoutes::Result LaidRoutes::editRoute(QSqlDatabase db, int node, const QString& name, qint32 color,
                                         QString* error)
{
    RouteChange c;
    const Result planned = planEditRoute(node, name, color, &c);
    return runPlanned(db, planned, c, error, [&](const RouteChangeOutcome&) { applyEditRoute(c); });
}

LaidRoutes::Result LaidRoutes::deleteNode(QSqlDatabase db, int node, QString* error)
{
    RouteChange c;
    const Result planned = planDeleteNode(node, &c);
    return runPlanned(db, planned, c, error, [](const RouteChangeOutcome&) {});
}

// A cut is a copy followed by a delete. The copy comes first, so if the delete fails the clipboard
// already holds the entries, marked as cut.
LaidRoutes::Result LaidRoutes::copyNode(QSqlDatabase db, int node, bool cut, QString* error)
{
    const Result copied = copyToClipboard(node, cut);
    if (copied != Result::Done || !cut)
        return copied;
    return deleteNode(db, node, error);
}

LaidRoutes::Result LaidRoutes::paste(QSqlDatabase db, int target, QString* error)
{
    RouteChange c;
    const Result planned = planPaste(target, &c);
    return runPlanned(db, planned, c, error, [](const RouteChangeOutcome&) {});
}

LaidRoutes::Result LaidRoutes::move(QSqlDatabase db, int dragged, int target, QString* error)
{
    RouteChange c;
    const Result planned = planMove(dragged, target, &c);
    return runPlanned(db, planned, c, error, [](const RouteChangeOutcome&) {});
}

// -- the parts --

LaidRoutes::Result LaidRoutes::planSaveRoute(int selected, const QString& name, qint32 color, double length,
                                             const std::vector<LonLatPoint>& points, double now,
                                             RouteChange* change) const
{
    // A route needs at least two points, and its name may not be empty because an empty name marks
    // a group.
    if (points.size() < 2 || name.isEmpty())
        return Result::Nothing;
    LaidRouteRecord r;
    r.group = routeGroup(groupPathFor(selected));
    r.name = name;
    // Splits the moment into whole days and a fraction: 45000.75 gives date 45000 and time 0.75.
    r.date = std::floor(now);
    r.time = now - std::floor(now);
    r.length = std::isfinite(length) ? length : 0;
    r.color = color;
    r.points = points;
    *change = RouteChange{};
    change->kind = RouteChange::Kind::Insert;
    change->records.push_back(std::move(r));
    return Result::Done;
}

// Puts the saved route into the tree under the id the write returned. The date and time read back
// with the outcome take precedence over the planned ones.
void LaidRoutes::applySaveRoute(const RouteChange& change, const RouteChangeOutcome& outcome)
{
    // A build from the table since the write may have brought the row already.
    if (nodeOf(qint32(outcome.id)) >= 0)
        return;
    const LaidRouteRecord& r = change.records.front();
    ArtLaidRoute a;
    a.id = qint32(outcome.id);
    a.name = r.name;
    a.length = r.length;
    a.color = r.color;
    a.points = r.points;
    a.date = outcome.momentRead ? outcome.date : r.date;
    a.time = outcome.momentRead ? outcome.time : r.time;
    addInPlace(r.group, a);
}

LaidRoutes::Result LaidRoutes::planAddGroup(int selected, int tag, const QString& name, double now, QString* path,
                                            RouteChange* change) const
{
    if (!validGroupName(name))
        return Result::Nothing;
    // Tag 2 puts the new group inside the selected one, so a group must be selected. Other tags
    // put it beside the selected node, or at the top level when nothing is selected.
    if (tag == 2 && (selected < 0 || selected >= tree.size() || isRoute(selected)))
        return Result::Nothing;
    const QString parent = tag == 2 ? tree.pathOf(selected) : parentPath(selected);
    const QString p = childPath(parent, name);
    // Set before the duplicate test, so on Duplicate the caller still learns the path of the group
    // that exists.
    if (path)
        *path = p;
    if (tree.groupAt(p) >= 0)
        return Result::Duplicate;
    LaidRouteRecord r;
    r.group = p;
    r.date = std::floor(now);
    r.time = now - std::floor(now);
    *change = RouteChange{};
    change->kind = RouteChange::Kind::InsertGroup;
    change->records.push_back(std::move(r));
    return Result::Done;
}

void LaidRoutes::applyAddGroup(const RouteChange& change)
{
    addInPlace(change.records.front().group, ArtLaidRoute{});
}

LaidRoutes::Result LaidRoutes::planRenameGroup(int node, const QString& name, RouteChange* change) const
{
    if (node < 0 || node >= tree.size() || isRoute(node) || !validGroupName(name))
        return Result::Nothing;
    const QString oldPath = tree.pathOf(node);
    const QString newPath = childPath(parentPath(node), name);
    // Must come before the duplicate test: an unchanged name would find the node itself and be
    // answered with Duplicate.
    if (newPath == oldPath)
        return Result::Nothing;
    if (tree.groupAt(newPath) >= 0)
        return Result::Duplicate;
    *change = RouteChange{};
    change->kind = RouteChange::Kind::RenameGroups;
    change->path = oldPath;
    change->newPath = newPath;
    return Result::Done;
}

LaidRoutes::Result LaidRoutes::planEditRoute(int node, const QString& name, qint32 color,
                                             RouteChange* change) const
{
    if (!isRoute(node) || name.isEmpty())
        return Result::Nothing;
    *change = RouteChange{};
    change->kind = RouteChange::Kind::Update;
    change->id = routes[size_t(node)].id;
    change->name = name;
    change->color = color;
    return Result::Done;
}

void LaidRoutes::applyEditRoute(const RouteChange& change)
{
    // Looked up by id because the tree may have been rebuilt since the plan; if the route is gone,
    // nothing is done.
    const int node = nodeOf(qint32(change.id));
    if (!isRoute(node))
        return;
    ArtLaidRoute& r = routes[size_t(node)];
    // The name is held in three places, the route data and the node's text and data, and they have
    // to agree. The nodes stay where they are, so one dataChanged does and no rebuild is needed.
    r.name = change.name;
    r.color = change.color;
    tree.node(node).text = change.name;
    tree.node(node).data.name = change.name;
    const QModelIndex i = model.indexOf(node);
    emit model.dataChanged(i, i);
}

// A route is named by its row id, a group by its path.
LaidRoutes::Result LaidRoutes::planDeleteNode(int node, RouteChange* change) const
{
    if (node < 0 || node >= tree.size())
        return Result::Nothing;
    *change = RouteChange{};
    if (isRoute(node)) {
        change->kind = RouteChange::Kind::DeleteRow;
        change->id = routes[size_t(node)].id;
    } else {
        change->kind = RouteChange::Kind::DeleteGroup;
        change->path = tree.pathOf(node);
    }
    return Result::Done;
}

LaidRoutes::Result LaidRoutes::copyToClipboard(int node, bool cut)
{
    // The old content goes before the node is checked, so a call with a bad index also empties the
    // clipboard.
    clipboard = RouteClipboard{};
    if (node < 0 || node >= tree.size())
        return Result::Nothing;
    const std::vector<int>& order = tree.order();
    size_t at = 0;
    while (at < order.size() && order[at] != node)
        ++at;
    auto depthOf = [this](int n) {
        int d = 0;
        for (int p = tree.node(n).parent; p >= 0; p = tree.node(p).parent)
            ++d;
        return d;
    };
    const int top = depthOf(node);
    // In tree order a node's descendants follow it directly, so copying runs until an entry is no
    // deeper than the start. For a group at depth 1 followed by nodes at depths 2, 3, 2, 1, the
    // stored depths are 0, 1, 2, 1, and the last node ends the loop.
    for (size_t i = at; i < order.size(); ++i) {
        const int n = order[i];
        const int d = depthOf(n) - top;
        if (i > at && d <= 0)
            break;
        RouteClipEntry e;
        e.caption = tree.node(n).text;
        e.depth = d;
        e.data = routes[size_t(n)];
        // The copy from `routes` may carry an old tick, so the current one replaces it.
        e.data.checked = isChecked(n);
        clipboard.entries.push_back(std::move(e));
    }
    clipboard.fromCut = cut;
    return Result::Done;
}

// Pastes beside the target, not into it, even when the target is a group. The clipboard is left
// filled, so it can be pasted again.
LaidRoutes::Result LaidRoutes::planPaste(int target, RouteChange* change) const
{
    if (target < 0 || target >= tree.size() || clipboard.isEmpty())
        return Result::Nothing;
    *change = RouteChange{};
    change->kind = RouteChange::Kind::InsertMany;
    change->records = pasteRouteRecords(clipboard, parentPath(target));
    return Result::Done;
}

// The dragged node joins the group that holds the target. For a route only its group changes; a
// group keeps its own name under the new parent, which makes the move a rename of its path.
LaidRoutes::Result LaidRoutes::planMove(int dragged, int target, RouteChange* change) const
{
    if (checkBookmarkMove(tree, dragged, target) != MoveCheck::Ok)
        return Result::Nothing;
    const QString parent = parentPath(target);
    *change = RouteChange{};
    if (isRoute(dragged)) {
        change->kind = RouteChange::Kind::SetGroup;
        change->id = routes[size_t(dragged)].id;
        change->newPath = routeGroup(parent);
        return Result::Done;
    }
    const QString newPath = childPath(parent, tree.node(dragged).text);
    if (tree.groupAt(newPath) >= 0)
        return Result::Duplicate;
    change->kind = RouteChange::Kind::RenameGroups;
    change->path = tree.pathOf(dragged);
    change->newPath = newPath;
    return Result::Done;
}

}  // namespace corvane
