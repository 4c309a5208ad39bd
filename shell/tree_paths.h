#pragma once
// Paths of captions in tree widgets ("Группа 1|Авто 5").
#include <QChar>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

// The node a path of captions leads to: the path is split at every
// separator; starting at the top level, each part picks the first sibling
// whose caption (column 0) equals it exactly, and every part but the last
// moves on to that node's children. Null for no tree, an empty tree, an
// empty path, a separator of code 0, or a part that matches nothing.
QTreeWidgetItem* GetNodeInPath(const QString& path, QChar separator, const QTreeWidget* tree);

// The captions from the top-level ancestor down to the node, joined by the
// separator ("a|b|c"); empty for no node.
QString GetPathToNode(const QTreeWidgetItem* node, QChar separator);

}  // namespace corvane
