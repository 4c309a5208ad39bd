#pragma once
// The main window's objects tree `cbObjects`: a combo box whose popup is a
// tree of groups with their objects. Choosing a node starts the one-shot
// timer `tmSelect` (500 ms); when it fires, objectChosen() is emitted and
// the chosen object's messages are loaded. refresh_objects() refills the
// tree and hands the other object lists to their windows (listsRefreshed)
// from what the last load left in Objects; it runs no statement.
#include "data/objects.h"
#include "data/objects_tree_model.h"

#include <QComboBox>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QTimer>

#include <utility>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace corvane {

struct Settings;

class ObjectsTree : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kSelectDelayMs = 500;
    static constexpr int kPositionRole = Qt::UserRole + 1;
    static constexpr int kIconRole = Qt::UserRole + 2;

    ObjectsTree(const Objects& objects, QWidget* parent = nullptr);

    // The settings whose data source decides the IMEI texts (none: the
    // remote database's). They outlive the tree or are unset first.
    void setSettings(const Settings* settings) { m_settings = settings; }
    // The device model names the "Тип" column shows (by default the
    // properties dialog's list).
    void setDeviceModels(const QStringList& names) { m_deviceModels = names; }

    // Refills the tree from allObjects and the groups the load read with
    // them (Objects::groups) and emits listsRefreshed once; nothing is selected afterwards and the box shows
    // "Выберите нужный объект".
    void refresh_objects();
    const ObjectsTreeModel& model() const { return m_model; }

    // The position in allObjects of the selected object; -1 when nothing or
    // a group is selected.
    int get_select_object() const;
    // Selects the first node of that position (a negative one clears the
    // selection); false, selection unchanged, when no node carries it. Does
    // not start the deferred selection.
    bool selection_object(int position);

    // The user's choice of a node: select it and start tmSelect.
    void chooseNode(const QModelIndex& index);
    // cbObjectsChange: (re)starts tmSelect.
    void cbObjectsChange();
    QTimer& tmSelect() { return m_tmSelect; }

    // btObjectsClick: shows the objects directory through `showDirectory`,
    // then selects the remembered object again, else position 0, else
    // nothing, and runs cbObjectsChange.
    template <class ShowDirectory>
    void btObjectsClick(ShowDirectory&& showDirectory)
    {
        const int remembered = get_select_object();
        std::forward<ShowDirectory>(showDirectory)();
        reselectAfterDirectory(remembered);
    }

    QStandardItemModel* treeModel() const { return m_items; }
    QTreeView* treeView() const { return m_view; }

protected:
    // On the closed box the arrow keys (Home, End, Page Up, Page Down) step
    // through the object nodes in tree order, over the group nodes, and
    // choose the object reached as a click would; typed letters choose
    // nothing. (The main window drops wheel turns altogether.)
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void listsRefreshed(const corvane::ObjectLists& lists);
    // tmSelect has fired: load the chosen object.
    void objectChosen();
    // The chosen object is another one now (-1: none), by any path: a
    // click, the keys, selection_object, the refill losing it.
    void selectedObjectChanged(int position);

private:
    void reselectAfterDirectory(int remembered);
    void select(const QModelIndex& index);
    QModelIndex findPosition(const QModelIndex& parent, int position) const;
    QStandardItem* makeItem(const ObjectTreeNode& node) const;
    // The object nodes in tree order.
    QVector<QModelIndex> objectNodes() const;
    // Chooses the object node `steps` away from the chosen one (from
    // before the first when none is chosen), kept within the list.
    void stepBy(int steps);

    const Objects& m_objects;
    ObjectsTreeModel m_model;
    QStandardItemModel* m_items;
    QTreeView* m_view;
    QPersistentModelIndex m_current;
    qint32 m_currentId = -1;  // the id of the chosen object, -1 for none
    QTimer m_tmSelect;
    const Settings* m_settings = nullptr;
    QStringList m_deviceModels;
};

}  // namespace corvane
