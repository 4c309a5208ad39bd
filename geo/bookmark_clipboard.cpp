/*
 * Turns a branch of the bookmark tree into a flat list of entries with relative depths, and turns
 * that list back into table rows under another parent. Moves and deletes act on the table
 * directly, by id for a bookmark and by path for a group. The tree is only read here, so after a
 * paste, move or delete it still shows the former state until the caller reloads it.
 */
#include "geo/bookmark_clipboard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace corvane {

namespace {

// On a failed query or a missing row the entry keeps what the caller put there. A NULL radius
// counts as 100.
void readRowExtras(QSqlDatabase& db, ClipboardEntry& e)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT comment, photo, radius FROM bookmarks WHERE id=?"));
    q.addBindValue(e.data.id);
    if (!q.exec() || !q.next())
        return;
    e.data.comment = q.value(0).toString();
    e.data.photo = q.value(1).toByteArray();
    e.data.hasPhoto = !e.data.photo.isEmpty();
    e.radius = q.value(2).isNull() ? 100 : q.value(2).toInt();
}

int depthOf(const BookmarkTree& tree, int node)
{
    int d = 0;
    for (int n = tree.node(node).parent; n >= 0; n = tree.node(n).parent)
        ++d;
    return d;
}

// The path a bookmark row takes under a parent path: the top level has
// no group of its own, so it goes to the undefined group.
QString bookmarkGroup(const QString& parentPath)
{
    return parentPath.isEmpty() ? undefinedGroupName() : parentPath;
}

}  // namespace

void copyBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int node, BookmarkClipboard& clipboard)
{
    // This also resets fromCut, so a cut has to set the flag after the copy, not before.
    clipboard.clear();
    if (node < 0 || node >= tree.size())
        return;
    const std::vector<int>& order = tree.order();
    const auto start = std::find(order.begin(), order.end(), node);
    const int topDepth = depthOf(tree, node);
    for (auto it = start; it != order.end(); ++it) {
        // The loop relies on tree order keeping a branch together: the first node outside it ends
        // the copy.
        if (it != start && !tree.inBranch(*it, node))
            break;
        const BookmarkTree::Node& n = tree.node(*it);
        ClipboardEntry e;
        e.caption = n.text;
        e.depth = depthOf(tree, *it) - topDepth;
        e.data = n.data;
        e.data.photo.clear();
        if (tree.isBookmark(*it)) {
            e.data.comment.clear();
            e.data.hasPhoto = false;
            readRowExtras(db, e);
        } else {
            // Only the check state survives for a group. pasteRecords tells groups from bookmarks
            // by no_bookmark() on this data, so it must stay at its defaults.
            e.data = ArtIdPoint();
            e.data.checked = n.data.checked;
        }
        clipboard.entries.push_back(std::move(e));
    }
}

bool deleteBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int node, QString* error)
{
    if (node < 0 || node >= tree.size())
        return false;
    if (tree.isBookmark(node))
        return deleteBookmarkRow(db, tree.node(node).data.id, error);
    // Zero deleted rows still count as success; only -1 is a failure.
    return deleteGroupRows(db, tree.pathOf(node), error) >= 0;
}

// Rebuilds paths from depths alone. Pasting A (0), B (1), C (1) under "X" gives A the path "X|A"
// and B "X|A|B"; C first drops B from the chain, finds A again and gets "X|A|C".
std::vector<BookmarkRecord> pasteRecords(const BookmarkClipboard& clipboard, const QString& parentPath)
{
    std::vector<BookmarkRecord> out;
    // The chain of pasted nodes from the top node down to the current one.
    struct Placed {
        int depth;
        QString path;
    };
    std::vector<Placed> chain;
    for (const ClipboardEntry& e : clipboard.entries) {
        // Entries at the same depth or deeper cannot be the parent, so what remains at the back is
        // the nearest shallower one.
        while (!chain.empty() && chain.back().depth >= e.depth)
            chain.pop_back();
        const QString parent = chain.empty() ? parentPath : chain.back().path;
        BookmarkRecord r;
        if (no_bookmark(e.data)) {
            r = groupRecord(childPath(parent, e.caption), clipboard.fromCut && e.data.checked);
        } else {
            r.group = bookmarkGroup(parent);
            r.name = e.data.name;
            r.lon = e.data.lon;
            r.lat = e.data.lat;
            r.level = e.data.level;
            r.comment = e.data.comment;
            r.photo = e.data.photo;
            r.radius = e.radius;
            r.checked = clipboard.fromCut && e.data.checked;
        }
        // Bookmarks are pushed too, which is harmless: the next entry is no deeper than a leaf and
        // pops it.
        chain.push_back({e.depth, childPath(parent, e.caption)});
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<BookmarkRecord> pasteRecordsBeside(const BookmarkClipboard& clipboard, const BookmarkTree& tree,
                                               int target)
{
    return pasteRecords(clipboard, tree.parentPathOf(target));
}

void PasteResult::add(qint64 id, const QString& why)
{
    // A failed insert's -1 is kept as well, so ids stays parallel to the clipboard entries.
    ids.push_back(id);
    if (id < 0) {
        ++failed;
        if (error.isEmpty())
            error = why;
    } else {
        ++inserted;
    }
}

PasteResult pasteBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int target,
                                const BookmarkClipboard& clipboard)
{
    PasteResult result;
    // Each row is inserted on its own, and a failure does not stop the ones after it, so a paste
    // can be partly done.
    for (const BookmarkRecord& r : pasteRecordsBeside(clipboard, tree, target)) {
        QString error;
        const qint64 id = insertBookmarkRow(db, r, &error);
        result.add(id, error);
    }
    return result;
}

MoveCheck checkBookmarkMove(const BookmarkTree& tree, int dragged, int target)
{
    if (dragged < 0 || dragged >= tree.size() || target < 0 || target >= tree.size())
        return MoveCheck::NoNode;
    if (dragged == target)
        return MoveCheck::OntoItself;
    if (tree.inBranch(target, dragged))
        return MoveCheck::IntoItsBranch;
    // Siblings share a parent, so dropping one on the other would leave its path unchanged.
    if (tree.node(target).parent == tree.node(dragged).parent)
        return MoveCheck::SamePlace;
    return MoveCheck::Ok;
}

bool moveBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int dragged, int target, QString* error)
{
    // A refused move returns false without touching *error; checkBookmarkMove gives the reason.
    if (checkBookmarkMove(tree, dragged, target) != MoveCheck::Ok)
        return false;
    const QString parentPath = tree.parentPathOf(target);
    if (tree.isBookmark(dragged)) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE bookmarks SET b_group=? WHERE id=?"));
        q.addBindValue(bookmarkGroup(parentPath));
        q.addBindValue(tree.node(dragged).data.id);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        return true;
    }
    // Moving "A|B" beside a top-level node renames it to "B", and a row at "A|B|C" follows to
    // "B|C".
    return renameGroupRows(db, tree.pathOf(dragged), childPath(parentPath, tree.node(dragged).text), error) >= 0;
}

}  // namespace corvane
