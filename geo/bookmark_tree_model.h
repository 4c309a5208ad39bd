#pragma once
// The bookmark tree as the view shows it: one item per node of a
// BookmarkTree, checkable, the node's caption as text, and a bookmark leaf
// draggable in the private bookmark format (which the schedules' point
// list accepts); every node also carries its place for a move within the
// same tree. A check box the user clicks
// changes the node's flag and is announced by checkClicked; the owner then
// checks the subtree and saves. A rebuild resets the model once.
#include "geo/bookmark_tree.h"

#include <QAbstractItemModel>

namespace corvane {

class BookmarkTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The node of an item.
    static constexpr int NodeRole = Qt::UserRole + 1;

    explicit BookmarkTreeModel(BookmarkTree& tree, QObject* parent = nullptr);

    BookmarkTree& tree() { return tree_; }
    // Brackets a rebuild of the tree: the views forget their items before
    // and read the new ones after, in one reset.
    void beginRebuild();
    void endRebuild();
    // The settlements directory's look: no check boxes; a settlement's
    // flag is its mark, shown by its picture (111 marked, 184 not).
    void setMarks(bool marks) { marks_ = marks; }
    // Every check box read again (after a change of many flags).
    void checksChanged();

    QModelIndex indexOf(int node) const;
    int nodeOf(const QModelIndex& index) const;  // -1 for the root

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The node a drag from this model carries; -1 for a drag from
    // elsewhere.
    int draggedNode(const QMimeData* data) const;

signals:
    // A node of this tree dropped on another node (tvBookMarksDragDrop);
    // announced after the drop has ended, so the owner may rebuild.
    void moveRequested(int dragged, int target);

    // The user set a node's check box; the node's flag holds the new state.
    void checkClicked(int node, bool checked);

private:
    BookmarkTree& tree_;
    bool marks_ = false;
};

}  // namespace corvane
