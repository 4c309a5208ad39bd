#pragma once
// The node of an object in the objects tree, found as the user finds it:
// the leaf whose position role names the object.
#include <QModelIndex>
#include <QStandardItemModel>

#include "data/windows/objects_tree.h"

namespace corvane::test {

// The leaf node of the object at `position` in the objects array.
inline QModelIndex objectNode(ObjectsTree& tree, int position, const QModelIndex& parent = QModelIndex())
{
    QStandardItemModel* m = tree.treeModel();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (i.data(ObjectsTree::kPositionRole).toInt() == position && m->rowCount(i) == 0)
            return i;
        if (const QModelIndex inner = objectNode(tree, position, i); inner.isValid())
            return inner;
    }
    return QModelIndex();
}

}  // namespace corvane::test
