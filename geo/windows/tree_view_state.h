#pragma once
// The open groups and the selected node of a BookmarkTree shown in a tree
// view (bookmarks, laid routes, the settlements directory), kept over a
// rebuild of the tree: saved as paths and a leaf's id before, put back
// after, when the node numbers may have changed.
#include "geo/bookmark_tree.h"
#include "geo/bookmark_tree_model.h"

#include <QString>
#include <QStringList>
#include <QTreeView>

namespace corvane {

struct TreeViewState {
    QStringList expanded;
    QString selectedPath;
    qint32 selectedId = -1;  // the selected leaf's id; -1 for a group or none
};

// `selected` is the view's current node (-1 none), `selectedId` its leaf
// id; `isLeaf(node)` tells the leaves from the groups.
template <class IsLeaf>
TreeViewState saveTreeView(const BookmarkTree& tree, const BookmarkTreeModel& model, const QTreeView& view,
                           int selected, qint32 selectedId, IsLeaf isLeaf)
{
    TreeViewState s;
    for (int n : tree.order())
        if (!isLeaf(n) && view.isExpanded(model.indexOf(n)))
            s.expanded << tree.pathOf(n);
    if (selected >= 0 && selected < tree.size()) {
        s.selectedPath = tree.pathOf(selected);
        s.selectedId = selectedId;
    }
    return s;
}
// Opens the saved groups again and returns the node to select: the leaf of
// `selectId` / the group of `selectPath` when given, else the saved one;
// -1 when none is there.
int restoreTreeView(const TreeViewState& state, const BookmarkTree& tree, const BookmarkTreeModel& model,
                    QTreeView& view, qint32 selectId, const QString& selectPath);

}  // namespace corvane
