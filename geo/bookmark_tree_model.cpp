/*
 * Presents the nodes of a BookmarkTree to Qt's views without a copy: each model index carries its
 * node number as internal id, and nodeOf() and indexOf() convert between the two. A rebuild can
 * renumber the nodes, so it has to run between beginRebuild() and endRebuild(), and data(),
 * flags() and the drop code check a number against the tree's size before using it. A click on a
 * check box goes through setData(), a drag through mimeData() and dropMimeData(); both end in a
 * signal, and the model moves no node itself.
 */
#include "geo/bookmark_tree_model.h"

#include "map/bookmark_drag.h"
#include "map/map_pictures.h"

#include <QImage>
#include <QDataStream>
#include <QMimeData>

namespace corvane {

namespace {
// A node of the tree being dragged: the model's identity and the node.
constexpr char kNodeMimeType[] = "application/x-corvane-bookmark-node";
}  // namespace

// The tree is held by reference and has to outlive the model.
BookmarkTreeModel::BookmarkTreeModel(BookmarkTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree)
{
}

void BookmarkTreeModel::beginRebuild()
{
    beginResetModel();
}

void BookmarkTreeModel::endRebuild()
{
    endResetModel();
}

void BookmarkTreeModel::checksChanged()
{
    // One signal for the whole tree: the views repaint what they show.
    if (tree_.isEmpty())
        return;
    // The empty list of parents stands for the whole model. Node numbers and rows stay as they
    // were, so persistent indexes need no update between the two signals.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

QModelIndex BookmarkTreeModel::indexOf(int node) const
{
    if (node < 0 || node >= tree_.size())
        return {};
    return createIndex(tree_.node(node).row, 0, quintptr(node));
}

int BookmarkTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex BookmarkTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent becomes -1 here, which children() takes as the top level.
    const std::vector<int>& list = tree_.children(nodeOf(parent));
    if (size_t(row) >= list.size())
        return {};
    return createIndex(row, 0, quintptr(list[size_t(row)]));
}

QModelIndex BookmarkTreeModel::parent(const QModelIndex& child) const
{
    const int n = nodeOf(child);
    if (n < 0 || n >= tree_.size())
        return {};
    return indexOf(tree_.node(n).parent);
}

int BookmarkTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as is the convention for Qt's tree models.
    if (parent.column() > 0)
        return 0;
    const int n = nodeOf(parent);
    if (n >= tree_.size())
        return 0;
    return int(tree_.children(n).size());
}

int BookmarkTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant BookmarkTreeModel::data(const QModelIndex& index, int role) const
{
    const int n = nodeOf(index);
    if (n < 0 || n >= tree_.size())
        return {};
    const BookmarkTree::Node& node = tree_.node(n);
    switch (role) {
    case Qt::DisplayRole:
        return node.text;
    case Qt::CheckStateRole:
        if (marks_)
            return {};
        return node.data.checked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        if (marks_ && !no_bookmark(node.data))
            return mapPicture(PictureList::ImageList2, node.data.checked ? 111 : 184);
        return mapPicture(PictureList::ImageList2, no_bookmark(node.data) ? 182 : 219);
    case NodeRole:
        return n;
    default:
        return {};
    }
}

bool BookmarkTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int n = nodeOf(index);
    if (role != Qt::CheckStateRole || n < 0 || n >= tree_.size())
        return false;
    // Any other state, Qt::PartiallyChecked included, counts as unchecked.
    const bool checked = value.toInt() == Qt::Checked;
    tree_.node(n).data.checked = checked;
    // Only the clicked item is reported here; the nodes below it change later, when the receiver
    // of checkClicked checks the subtree and calls checksChanged().
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkClicked(n, checked);
    return true;
}

Qt::ItemFlags BookmarkTreeModel::flags(const QModelIndex& index) const
{
    const int n = nodeOf(index);
    if (n < 0 || n >= tree_.size())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return marks_ ? f : f | Qt::ItemIsUserCheckable;
}

QStringList BookmarkTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kBookmarkMimeType), QString::fromLatin1(kNodeMimeType)};
}

QMimeData* BookmarkTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // The drag carries the first usable index alone; the rest of the list is ignored.
    for (const QModelIndex& i : indexes) {
        const int n = nodeOf(i);
        if (n < 0 || n >= tree_.size())
            continue;
        auto* mime = new QMimeData;
        QByteArray place;
        QDataStream out(&place, QIODevice::WriteOnly);
        // The address serves only as an identity to compare with and is never followed.
        // draggedNode() has to read the two fields in this same order and width.
        out << quint64(quintptr(this)) << qint32(n);
        mime->setData(QString::fromLatin1(kNodeMimeType), place);
        if (tree_.isBookmark(n)) {
            const BookmarkTree::Node& node = tree_.node(n);
            BookmarkDrag b;
            b.id = node.data.id;
            b.name = node.data.name;
            b.lon = node.data.lon;
            b.lat = node.data.lat;
            b.hasChildren = !node.children.empty();
            mime->setData(QString::fromLatin1(kBookmarkMimeType), encodeBookmarkDrag(b));
        }
        // The caller takes ownership; a null result means there is nothing to drag.
        return mime;
    }
    return nullptr;
}

Qt::DropActions BookmarkTreeModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions BookmarkTreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

int BookmarkTreeModel::draggedNode(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kNodeMimeType)))
        return -1;
    QDataStream in(data->data(QString::fromLatin1(kNodeMimeType)));
    quint64 model = 0;
    qint32 node = -1;
    in >> model >> node;
    // The status catches a payload that is too short, the address a drag from another model, and
    // the range a node number the tree does not have.
    if (in.status() != QDataStream::Ok || model != quint64(quintptr(this)) || node < 0 || node >= tree_.size())
        return -1;
    return node;
}

bool BookmarkTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                        const QModelIndex& parent) const
{
    const int target = nodeOf(parent);
    // A drop on empty space gives target -1 and is refused.
    return target >= 0 && target < tree_.size() && draggedNode(data) >= 0;
}

bool BookmarkTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                     const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The node numbers are taken now because the mime data may be gone when the queued call runs.
    // With this model as the context object, the call is dropped if the model is destroyed first.
    const int dragged = draggedNode(data);
    const int target = nodeOf(parent);
    // The view is still inside its drop handling: the move (and the
    // rebuild after it) runs once that has returned. Nothing is reported
    // as moved, so the view removes and clears nothing itself.
    QMetaObject::invokeMethod(this, [this, dragged, target] { emit moveRequested(dragged, target); },
                              Qt::QueuedConnection);
    return false;
}

}  // namespace corvane
