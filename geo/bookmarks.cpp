/*
 * Ties the bookmark table, the tree, its model and the point cache together, so that a change of
 * check state reaches both the tree and the cache. Loading is in two halves: refresh_tvBookMarks()
 * fills the tree and refresh_points() the cache, each with its own read. The current bookmark is
 * kept as an id and looked up in the tree when needed.
 */
#include "geo/bookmarks.h"

namespace corvane {

QImage decodePhoto(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    return image;
}

Bookmarks::Bookmarks() = default;

bool Bookmarks::refresh_tvBookMarks(QSqlDatabase db, QString* error)
{
    std::vector<BookmarkRow> rows;
    // Rows that did not read leave the tree as it was: an empty tree would
    // pass for an empty table.
    if (!readTreeRows(db, rows, error))
        return false;
    rebuildTree(rows);
    return true;
}

void Bookmarks::rebuildTree(const std::vector<BookmarkRow>& rows)
{
    model.beginRebuild();
    tree.clear();
    for (const BookmarkRow& r : rows)
        tree.addRow(r);
    model.endRebuild();
    // Node numbers can change with a rebuild but ids do not, so the current bookmark survives
    // unless its id has no leaf any more.
    if (currentId >= 0 && tree.leafOf(currentId) < 0)
        currentId = -1;
}

bool Bookmarks::refresh_points(QSqlDatabase db, QString* error)
{
    std::vector<BookmarkRow> rows;
    const bool ok = readBookmarkRows(db, rows, error);
    cache.rebuild(rows);
    return ok;
}

void Bookmarks::checkClicked(int node, bool checked)
{
    for (qint32 id : tree.setSubtreeChecked(node, checked))
        cache.setChecked(id, checked);
    model.checksChanged();
}

void Bookmarks::checkAll(BookmarkTree::CheckAll how)
{
    cache.checkAll(how);
    tree.checkAll(how);
    cache.takeChecks(tree);
    model.checksChanged();
}

CheckSaveReport Bookmarks::save_state_bookmarks(QSqlDatabase db, ProgressSink* progress) const
{
    return save_state_bookmarks(db, cache.entries(), progress);
}

CheckSaveReport Bookmarks::save_state_bookmarks(QSqlDatabase db, const std::vector<recc>& states,
                                                ProgressSink* progress)
{
    return saveCheckStates(db, states, progress);
}

void Bookmarks::select(int node)
{
    currentId = node >= 0 && node < tree.size() && tree.isBookmark(node) ? tree.node(node).data.id : -1;
}

const ArtIdPoint* Bookmarks::current() const
{
    const int n = currentId >= 0 ? tree.leafOf(currentId) : -1;
    // The pointer leads into the tree's node storage and is good only until the next rebuild.
    return n >= 0 ? &tree.node(n).data : nullptr;
}

BookmarkLookup Bookmarks::lookup(int radiusMetres) const
{
    // The tree is read at each call, not copied, so the lookup must not outlive this object.
    return [this, radiusMetres](double lon, double lat) { return tree.bookmarkAt(lon, lat, radiusMetres); };
}

}  // namespace corvane
