/*
 * Fills the popup tree of a combo box from the object and group arrays and keeps one node chosen
 * through clicks, keys, calls and refills. Clicks and keys meet in chooseNode(), which selects the
 * node and starts the delay timer; selection_object() selects without the timer. The choice is
 * held twice: a persistent index of the node gives the position, and the object's id finds it
 * again after a refill and decides whether a change is announced. Nodes with a negative position
 * can be selected but give no object.
 */
#include "data/windows/objects_tree.h"
#include "platform/worker_call.h"

#include "data/device_models.h"
#include "data/windows/object_pictures.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <functional>

namespace corvane {

// makeItem() hands a node's icon to objectTreePicture() as it is, so the model's number for groups
// has to be the index of the group picture.
static_assert(ObjectsTreeModel::kGroupIcon == kGroupPicture);

ObjectsTree::ObjectsTree(const Objects& objects, QWidget* parent)
    : QComboBox(parent), m_objects(objects), m_deviceModels(deviceModelNames())
{
    setObjectName(QStringLiteral("cbObjects"));
    m_items = new QStandardItemModel(this);
    m_view = new QTreeView(this);
    m_view->setHeaderHidden(true);
    m_view->setItemsExpandable(true);
    m_view->setRootIsDecorated(true);
    setModel(m_items);
    setView(m_view);
    setPlaceholderText(restr(134));
    // The prompt follows a switch of language: the window's own capture
    // keeps the text of the language the program started in.
    connect(&Language::instance(), &Language::languageChanged, this,
            [this] { setPlaceholderText(restr(134)); });
    setMinimumContentsLength(24);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    m_tmSelect.setObjectName(QStringLiteral("tmSelect"));
    m_tmSelect.setSingleShot(true);
    m_tmSelect.setInterval(kSelectDelayMs);
    connect(&m_tmSelect, &QTimer::timeout, this, &ObjectsTree::objectChosen);
    // A node chosen in the popup: the view's current index is the node.
    connect(this, &QComboBox::activated, this, [this](int) { chooseNode(m_view->currentIndex()); });
}

QStandardItem* ObjectsTree::makeItem(const ObjectTreeNode& node) const
{
    auto* item = new QStandardItem(node.text);
    item->setEditable(false);
    item->setData(node.position, kPositionRole);
    item->setData(node.icon, kIconRole);
    item->setIcon(objectTreePicture(node.icon));
    for (const ObjectTreeNode& child : node.children)
        item->appendRow(makeItem(child));
    return item;
}

void ObjectsTree::refresh_objects()
{
    m_model.rebuild(m_objects.allObjects, m_objects.groups, m_settings ? m_settings->source() : kDefaultDataSource,
                    m_deviceModels);

    // A choice still waiting for its delay is dropped: objectChosen() comes only after the timer
    // is started again.
    m_tmSelect.stop();
    // The chosen object stays chosen through the refill (found again by its
    // id, since the array may have changed); the list and the map still
    // show it, so nothing is loaded.
    const qint32 keptId = m_currentId;
    // Both indexes may point into nodes that clear() deletes, so they are let go first.
    m_current = QPersistentModelIndex();
    setRootModelIndex(QModelIndex());
    m_items->clear();
    for (const ObjectTreeNode& node : m_model.roots())
        m_items->appendRow(makeItem(node));
    m_view->expandAll();
    // A negative position must not reach findPosition(), where it could match a group node.
    const int kept = keptId >= 0 ? m_objects.ind_from_id_obj(keptId) : -1;
    const QModelIndex keptNode = kept >= 0 ? findPosition(QModelIndex(), kept) : QModelIndex();
    if (keptNode.isValid()) {
        // m_currentId still holds the kept id, so select() sees no change and emits nothing even
        // if the object moved, say from position 4 to 7.
        select(keptNode);
    } else {
        m_currentId = -1;
        setCurrentIndex(-1);  // shows "Выберите нужный объект"
        if (keptId >= 0)
            emit selectedObjectChanged(-1);
    }
    emit listsRefreshed(m_model.lists());
}

int ObjectsTree::get_select_object() const
{
    if (!m_current.isValid())
        return -1;
    return m_current.data(kPositionRole).toInt();
}

// Checks a node before its children and these before its next sibling, so the topmost of several
// matching nodes wins. An invalid parent means the top level.
QModelIndex ObjectsTree::findPosition(const QModelIndex& parent, int position) const
{
    for (int r = 0; r < m_items->rowCount(parent); ++r) {
        const QModelIndex i = m_items->index(r, 0, parent);
        if (i.data(kPositionRole).toInt() == position)
            return i;
        const QModelIndex inner = findPosition(i, position);
        if (inner.isValid())
            return inner;
    }
    return QModelIndex();
}

void ObjectsTree::select(const QModelIndex& index)
{
    const qint32 before = m_currentId;
    m_current = QPersistentModelIndex(index);
    const int position = index.isValid() ? index.data(kPositionRole).toInt() : -1;
    m_currentId = position >= 0 && position < m_objects.size()
                      ? m_objects.allObjects[std::size_t(position)].obj.id_obj
                      : -1;
    {
        // Silences the box's own signals while the root and the row are switched back and forth.
        const QSignalBlocker block(this);
        if (!index.isValid()) {
            setRootModelIndex(QModelIndex());
            setCurrentIndex(-1);
        } else {
            // The box shows the node of the current row under its root.
            setRootModelIndex(index.parent());
            setCurrentIndex(index.row());
            // Back to the top level, or the popup would list only the node and its siblings.
            setRootModelIndex(QModelIndex());
            m_view->setCurrentIndex(index);
        }
    }
    // Stands outside the block above, since the blocker would swallow this signal too. Ids are
    // compared, so going from one group to another (-1 to -1) emits nothing.
    if (m_currentId != before)
        emit selectedObjectChanged(m_currentId >= 0 ? position : -1);
}

bool ObjectsTree::selection_object(int position)
{
    if (position < 0) {
        select(QModelIndex());
        return true;
    }
    const QModelIndex i = findPosition(QModelIndex(), position);
    if (!i.isValid())
        return false;
    select(i);
    return true;
}

void ObjectsTree::chooseNode(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != m_items)
        return;
    select(index);
    cbObjectsChange();
}

// Starting a running timer begins the delay anew: three choices 200 ms apart give one
// objectChosen(), 900 ms after the first.
void ObjectsTree::cbObjectsChange()
{
    m_tmSelect.start();
}

void ObjectsTree::reselectAfterDirectory(int remembered)
{
    if (NestedWaits::givingUp())
        return;  // the program is ending: the directory was dismissed
    // A remembered -1 clears the selection and counts as success, so position 0 is tried only when
    // a real position has no node any more.
    if (!selection_object(remembered) && !selection_object(0))
        selection_object(-1);
    cbObjectsChange();
}

QVector<QModelIndex> ObjectsTree::objectNodes() const
{
    QVector<QModelIndex> out;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_items->rowCount(parent); ++r) {
            const QModelIndex i = m_items->index(r, 0, parent);
            if (i.data(kPositionRole).toInt() >= 0)
                out.append(i);
            walk(i);
        }
    };
    walk(QModelIndex());
    return out;
}

void ObjectsTree::stepBy(int steps)
{
    const QVector<QModelIndex> nodes = objectNodes();
    if (nodes.isEmpty())
        return;
    // With nothing or a group chosen `at` is -1: a step of 1 gives 0, and a step of -1 gives -2,
    // which the clamp makes 0.
    const int at = m_current.isValid() ? int(nodes.indexOf(QModelIndex(m_current))) : -1;
    qint64 to = at < 0 && steps > 0 ? qint64(steps) - 1 : qint64(at) + steps;
    to = std::clamp<qint64>(to, 0, nodes.size() - 1);
    if (to == at)
        return;
    chooseNode(nodes[int(to)]);
}

void ObjectsTree::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
    if (plain) {
        switch (event->key()) {
        case Qt::Key_Up:
            stepBy(-1);
            event->accept();
            return;
        case Qt::Key_Down:
            stepBy(1);
            event->accept();
            return;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            // A step far longer than the list, left to the clamp: from node 3 the sum 3 -
            // 1073741824 becomes 0.
            stepBy(INT_MIN / 2);
            event->accept();
            return;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            stepBy(INT_MAX / 2);
            event->accept();
            return;
        default:
            break;
        }
        // The box's own search would choose group nodes by their names.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace corvane
