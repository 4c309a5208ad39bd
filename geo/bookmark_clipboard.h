#pragma once
// The copied branch of a bookmark tree (bookmarkClipboard with its
// structure list): one entry per node in tree order, the branch's top
// node first, each with its caption, its depth below the top node and its
// node data; a bookmark's entry also carries its row's comment, photo
// bytes (in memory) and radius. The settlements directory fills and reads
// the same clipboard, so a branch copied in one tree is pasted into the
// other. It lives until the next copy or cut; one copy pastes any number
// of times.
#include "geo/bookmark_edit.h"
#include "geo/bookmark_node.h"
#include "geo/bookmark_tree.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace corvane {

struct ClipboardEntry {
    QString caption;
    int depth = 0;  // below the branch's top node (0 for the top node)
    ArtIdPoint data;
    qint32 radius = 100;
};

class BookmarkClipboard {
public:
    std::vector<ClipboardEntry> entries;
    // Filled by a cut: the paste keeps the rows' check states too.
    bool fromCut = false;

    bool isEmpty() const { return entries.empty(); }
    void clear()
    {
        entries.clear();
        fromCut = false;
    }
};

// Copies the branch of `node` from the bookmark tree (CutNode_BookMarks
// without the cut); each bookmark's comment, photo and radius are read
// from its row by id (a missing row leaves them empty and 100). An
// invalid node leaves the clipboard empty.
void copyBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int node, BookmarkClipboard& clipboard);

// Deletes the rows of the branch of `node`: a bookmark's row by its id,
// a group's rows by its path and the paths below it.
bool deleteBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int node, QString* error = nullptr);

// The rows a paste makes, in clipboard order: a group entry becomes a
// group row with its own path, a bookmark entry a row in its parent's
// path. `parentPath` is the path of the node the branch is pasted under
// (empty: the top level). Copies are unchecked; a cut keeps the checks.
std::vector<BookmarkRecord> pasteRecords(const BookmarkClipboard& clipboard, const QString& parentPath);
// The same for a paste beside `target` (under its parent; -1: the top level).
std::vector<BookmarkRecord> pasteRecordsBeside(const BookmarkClipboard& clipboard, const BookmarkTree& tree,
                                               int target);

struct PasteResult {
    int inserted = 0;
    int failed = 0;
    QString error;  // the first failure
    std::vector<qint64> ids;  // the new rows, in clipboard order (-1 failed)

    // Counts one insert: its new row id, or -1 with why it failed.
    void add(qint64 id, const QString& why);
};
// PasteNode_BookMarks: the clipboard's rows inserted beside `target` (as
// its last siblings), so under the target's parent; target -1 pastes at
// the top level.
PasteResult pasteBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int target,
                                const BookmarkClipboard& clipboard);

// Why a drag is refused, or Ok.
enum class MoveCheck { Ok, NoNode, OntoItself, IntoItsBranch, SamePlace };
// A drag of `dragged` dropped on `target`: the branch goes beside the
// target, under the target's parent.
MoveCheck checkBookmarkMove(const BookmarkTree& tree, int dragged, int target);
// The move itself, one UPDATE of b_group that keeps ids and every other
// column: a bookmark's row by id, a group's rows by their path prefix.
bool moveBookmarkBranch(QSqlDatabase db, const BookmarkTree& tree, int dragged, int target,
                        QString* error = nullptr);

}  // namespace corvane
