/*
 * Turns the object array and the group rows into the tree's nodes and the flat lists. rebuild
 * drops the earlier result, then fills both in one pass over the objects, so the lists keep array
 * order while the tree gathers a group's objects under one node. The text helpers take a single
 * object and share no state with the model.
 */
#include "data/objects_tree_model.h"

#include "shell/language.h"
#include "shell/numtext.h"

#include <QHash>

namespace corvane {

namespace {


// Sixteen digits are the most that fit 64 bits, so the conversion in imeiText cannot overflow.
// Empty text is refused.
bool isHexDigits(const QString& s)
{
    if (s.isEmpty() || s.size() > 16)
        return false;
    for (QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

}  // namespace

namespace {

void collectObjectCaptions(const std::vector<ObjectTreeNode>& nodes, QStringList& out)
{
    for (const ObjectTreeNode& n : nodes) {
        // Group nodes carry position -1: their text is skipped, but their children are still
        // visited.
        if (n.position >= 0)
            out << n.text;
        collectObjectCaptions(n.children, out);
    }
}

}  // namespace

QStringList objectNodeCaptions(const std::vector<ObjectTreeNode>& roots)
{
    QStringList out;
    collectObjectCaptions(roots, out);
    return out;
}

QString objectNodeText(const obj& o)
{
    return QString::number(o.id_obj) + QStringLiteral(": ") + o.name;
}

QString imeiText(const obj& o, DataSource dataSource)
{
    // The generation-5 service keeps the IMEI as hex digits.
    if (sourceKind(dataSource).serviceGeneration() != 5 || !isHexDigits(o.imei))
        return o.imei;
    // "1F" becomes "31"; with imeis "7" the result is "31 / 7".
    QString text = QString::number(o.imei.toULongLong(nullptr, 16));
    if (!o.imeis.isEmpty())
        text += QStringLiteral(" / ") + o.imeis;
    return text;
}

void ObjectsTreeModel::rebuild(const std::vector<all_obj>& objects, const QVector<GroupRow>& groups,
                               DataSource dataSource, const QStringList& deviceModels)
{
    m_roots.clear();
    m_lists = ObjectLists();
    // This leading item shifts the rest: the object at position p is item p + 1 here.
    m_lists.runFilterItems << restr(133);

    QHash<qint32, QString> groupNames;
    // With duplicate ids the first row's name wins.
    for (const GroupRow& g : groups)
        if (!groupNames.contains(g.id))
            groupNames.insert(g.id, g.name);
    // Indexes, not pointers, because push_back may reallocate m_roots.
    QHash<qint32, std::size_t> groupNode;  // group id -> index in m_roots

    for (std::size_t p = 0; p < objects.size(); ++p) {
        const obj& o = objects[p].obj;
        QString text = objectNodeText(o);

        ObjectTreeNode node;
        node.text = text;
        node.position = int(p);
        // A damaged options text may hold any icon: the first picture.
        node.icon = o.icon >= 0 && o.icon < kGroupIcon ? o.icon : 0;
        // Group nodes are made on demand, so a group without objects gets none.
        if (groupNames.contains(o.id_group)) {
            auto it = groupNode.constFind(o.id_group);
            if (it == groupNode.constEnd()) {
                ObjectTreeNode group;
                group.text = groupNames.value(o.id_group);
                group.icon = kGroupIcon;
                m_roots.push_back(std::move(group));
                it = groupNode.insert(o.id_group, m_roots.size() - 1);
            }
            m_roots[*it].children.push_back(std::move(node));
        } else {
            m_roots.push_back(std::move(node));
        }

        // Order matters: text gains the gos_number below, which only planItems may show.
        m_lists.defaultObjectItems << text;
        m_lists.selectItems << text;
        m_lists.runFilterItems << text;
        if (!o.gos_number.isEmpty())
            text += QStringLiteral(", ") + o.gos_number;
        m_lists.planItems << text;
        // A type outside deviceModels gives an empty model name.
        m_lists.directoryRows.append(DirectoryRow{o.group_name, QString::number(o.id_obj), o.name, directoryMileageText(o),
                                                  imeiText(o, dataSource), deviceModels.value(o.type)});
        m_lists.userRows.append(UserObjectRow{QString::number(o.id_obj), o.name, o.group_name});
    }
}

QString directoryMileageText(const obj& o)
{
    return NumText(o.prkm2);
}

}  // namespace corvane
