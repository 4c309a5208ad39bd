#pragma once
// What the objects tree and every other object list of the program show,
// built from allObjects and the groups: group nodes with the objects of
// the group under them, in array order, and the rows and items of the
// lists of the objects directory, the users dialog, the download and plan
// dialogs and the runs filter. A pure function of its inputs.
#include "data/group_row.h"
#include "data/objects.h"
#include "shell/data_source.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace corvane {

struct ObjectTreeNode {
    QString text;
    int position = -1;  // the object's position in allObjects; -1 for a group
    int icon = 0;       // picture of the tree's image list
    std::vector<ObjectTreeNode> children;
};

// A row of the objects directory's list.
struct DirectoryRow {
    QString group;    // "Группа"
    QString number;   // "Номер"
    QString name;     // "Имя"
    QString mileage;  // "Пробег"
    QString imei;     // "ID/IMEI"
    QString type;     // "Тип": the device model's name
};

// The "Пробег" text of an object's directory row.
QString directoryMileageText(const obj& o);

// A row of the users dialog's objects list.
struct UserObjectRow {
    QString number;
    QString name;
    QString group;
};

struct ObjectLists {
    QStringList defaultObjectItems;  // default-object combo of the objects directory
    QStringList selectItems;         // object combo of the download dialog
    QStringList runFilterItems;      // runs filter cbObj, "все" first
    QStringList planItems;           // object combo of the service-plan dialog
    QVector<DirectoryRow> directoryRows;
    QVector<UserObjectRow> userRows;
};

class ObjectsTreeModel {
public:
    // Picture of a group node.
    static constexpr int kGroupIcon = 18;

    // deviceModels: the device model names, by `type`.
    void rebuild(const std::vector<all_obj>& objects, const QVector<GroupRow>& groups, DataSource dataSource,
                 const QStringList& deviceModels = QStringList());

    // Group nodes, in the order their first objects come; an object whose
    // group does not exist stands at the top level itself.
    const std::vector<ObjectTreeNode>& roots() const { return m_roots; }
    const ObjectLists& lists() const { return m_lists; }

private:
    std::vector<ObjectTreeNode> m_roots;
    ObjectLists m_lists;
};

// id_obj + ": " + name.
QString objectNodeText(const obj& o);

// The captions of the object nodes in tree order (each group's objects
// under it, depth first); group nodes are left out.
QStringList objectNodeCaptions(const std::vector<ObjectTreeNode>& roots);

// The "ID/IMEI" text: imei as stored; in data-source mode 6, where imei
// holds 16 hexadecimal digits, the number they spell in decimal, followed
// by " / " and imeis when imeis is not empty. A text that is no such
// number is shown as stored.
QString imeiText(const obj& o, DataSource dataSource);

}  // namespace corvane
