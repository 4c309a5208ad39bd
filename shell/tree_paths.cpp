/*
 * Translates between tree nodes and caption paths: one function walks down from the top level, the
 * other climbs to it. A caption that contains the separator breaks the round trip, since the split
 * cuts it in two.
 */
#include "shell/tree_paths.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace corvane {

QTreeWidgetItem* GetNodeInPath(const QString& path, QChar separator, const QTreeWidget* tree)
{
    if (!tree || tree->topLevelItemCount() == 0 || path.isEmpty() || separator.unicode() == 0)
        return nullptr;
    // Empty parts are kept: "a||b" asks for a child of "a" with an empty caption.
    const QStringList parts = path.split(separator);
    QTreeWidgetItem* parent = nullptr;  // null: the top level
    QTreeWidgetItem* match = nullptr;
    for (const QString& part : parts) {
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        match = nullptr;
        for (int i = 0; i < count && !match; ++i) {
            QTreeWidgetItem* node = parent ? parent->child(i) : tree->topLevelItem(i);
            if (node->text(0) == part)
                match = node;
        }
        if (!match)
            return nullptr;
        // Only the first match is followed; a later sibling with the same caption is not tried.
        parent = match;
    }
    return match;
}

QString GetPathToNode(const QTreeWidgetItem* node, QChar separator)
{
    QStringList captions;
    for (; node; node = node->parent())
        captions.prepend(node->text(0));
    return captions.join(separator);
}

}  // namespace corvane
