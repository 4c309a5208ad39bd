/*
 * Reopens the groups whose saved paths still exist in the rebuilt tree, then picks the node to
 * select.
 */
#include "geo/windows/tree_view_state.h"

namespace corvane {

int restoreTreeView(const TreeViewState& state, const BookmarkTree& tree, const BookmarkTreeModel& model,
                    QTreeView& view, qint32 selectId, const QString& selectPath)
{
    for (const QString& path : state.expanded)
        if (const int g = tree.groupAt(path); g >= 0)
            view.expand(model.indexOf(g));
    // The first criterion given decides alone: an id that leafOf() cannot find does not fall back
    // to the saved selection.
    if (selectId >= 0)
        return tree.leafOf(selectId);
    if (!selectPath.isEmpty())
        return tree.groupAt(selectPath);
    if (state.selectedId >= 0)
        return tree.leafOf(state.selectedId);
    if (!state.selectedPath.isEmpty())
        return tree.groupAt(state.selectedPath);
    return -1;
}

}  // namespace corvane
