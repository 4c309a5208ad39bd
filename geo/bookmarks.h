#pragma once
// The bookmarks of a run without their window: the tree with its model,
// the point cache, the current bookmark (the one a click or a search hit
// last chose) and the operations on them that need no widget. The panel,
// the map layer, the hints and the later editors work through it.
#include "geo/bookmark_cache.h"
#include "geo/bookmark_store.h"
#include "geo/bookmark_tree.h"
#include "geo/bookmark_tree_model.h"
#include "shell/geo_math.h"

#include <QImage>
#include <QSqlDatabase>

#include <functional>

namespace corvane {

// load_photo's picture: the photo's bytes decoded; an empty or unreadable
// photo gives an empty picture.
QImage decodePhoto(const QByteArray& bytes);

class Bookmarks {
public:
    Bookmarks();

    BookmarkTree tree;
    BookmarkCache cache;
    BookmarkTreeModel model{tree};

    // The current bookmark's id (-1: a group or none): the operations that
    // read "the current row" read the row with this id.
    qint32 currentId = -1;

    // refresh_tvBookMarks: the tree built again from the table (rows
    // without a group are given the undefined group, in the table too).
    // False with *error when the table cannot be read; the tree is then
    // left as it was.
    bool refresh_tvBookMarks(QSqlDatabase db, QString* error = nullptr);
    // The tree built again from rows read elsewhere (the editor's store).
    void rebuildTree(const std::vector<BookmarkRow>& rows);
    // refresh_points: the cache built again from the table.
    bool refresh_points(QSqlDatabase db, QString* error = nullptr);

    // A check box set by the user: the node and its whole subtree take the
    // state, and the cache entries of their bookmarks too.
    void checkClicked(int node, bool checked);
    // Check all, none, invert: every node and every cache entry.
    void checkAll(BookmarkTree::CheckAll how);
    // The cache's check states into the table (see saveCheckStates).
    CheckSaveReport save_state_bookmarks(QSqlDatabase db, ProgressSink* progress = nullptr) const;
    // The same for check states copied from a cache: what a worker writes
    // with a connection of its own while the cache goes on changing.
    static CheckSaveReport save_state_bookmarks(QSqlDatabase db, const std::vector<recc>& states,
                                                ProgressSink* progress = nullptr);

    // Makes a node current: its bookmark id, or -1 for a group.
    void select(int node);
    // The current bookmark's node data; null when none.
    const ArtIdPoint* current() const;

    // The lookup CrdToStr takes: the last bookmark in tree order within
    // `radiusMetres` of the point.
    BookmarkLookup lookup(int radiusMetres) const;
};

}  // namespace corvane
