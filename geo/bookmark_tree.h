#pragma once
// The bookmark tree as plain data: group nodes made from the rows' paths
// ("a|b|c", top level first), bookmark leaves under their deepest group,
// each node with its ArtIdPoint. The view (BookmarkTreeModel) shows it;
// the map layer, the quick search and the coordinate texts read it.
//
// Groups are found through a hash from path to node while the tree is
// built, so a row costs the same however many nodes there are. "Tree
// order" is the order of the nodes as the tree lists them: each node, then
// its children in the order they were added.
#include "geo/bookmark_node.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// One row of the bookmarks table as the tree and the cache read it.
struct BookmarkRow {
    qint32 id = 0;
    QString group;  // b_group
    QString name;   // b_name
    double lon = 0;
    double lat = 0;
    qint32 level = 0;
    bool hasPhoto = false;  // LENGTH(photo) > 0
    QString comment;
    bool checked = false;
    qint32 radius = 100;
};

class BookmarkTree {
public:
    struct Node {
        QString text;  // the caption: a group's name or the bookmark's b_name
        ArtIdPoint data;
        int parent = -1;  // -1: top level
        int row = 0;      // place among its parent's children
        std::vector<int> children;
    };

    void clear();
    // Adds one row (its group path must not be empty): the groups of its
    // path that are missing, each checked as the row, then the leaf when
    // the row is a bookmark (not a group row). Returns the leaf, or -1.
    int addRow(const BookmarkRow& row);

    int size() const { return int(nodes_.size()); }
    bool isEmpty() const { return nodes_.empty(); }
    const Node& node(int i) const { return nodes_[size_t(i)]; }
    Node& node(int i) { return nodes_[size_t(i)]; }
    const std::vector<int>& topLevel() const { return top_; }
    // The children of a node, or the top level for -1.
    const std::vector<int>& children(int parent) const;

    // Every node in tree order.
    const std::vector<int>& order() const;
    // The group node of a path, -1 when none.
    int groupAt(const QString& path) const;
    // The captions from the top down to the node joined by "|".
    QString pathOf(int node) const;
    // The group a new leaf goes to beside the selected node: the selected
    // group itself, else the selected leaf's group; the undefined group when
    // nothing is selected or the leaf is at the top level.
    QString groupForNewLeaf(int selected) const;
    // The path of the node's parent; empty at the top level and for a node
    // that is not in the tree (-1).
    QString parentPathOf(int node) const;
    // True when `node` is `top` or lies below it.
    bool inBranch(int node, int top) const;
    // The leaf of a bookmark id; -1 when none.
    int leafOf(qint32 id) const;
    bool isBookmark(int node) const { return !no_bookmark(nodes_[size_t(node)].data); }

    // The node and every node below it take `checked`; returns the ids of
    // the bookmark leaves among them.
    std::vector<qint32> setSubtreeChecked(int node, bool checked);
    enum class CheckAll { All, None, Invert };
    void checkAll(CheckAll how);

    // Quick search: the first node in tree order whose caption begins with
    // the text (contains it, with `context`), compared without regard to
    // case (Cyrillic too); -1 for an empty text or no match.
    int search(const QString& text, bool context) const;

    // The name of the last bookmark, in tree order, that lies closer than
    // `radiusMetres` to the point (cut to 64 characters); none when no
    // bookmark does.
    std::optional<QString> bookmarkAt(double lon, double lat, int radiusMetres) const;

private:
    int addNode(int parent, const QString& text, const ArtIdPoint& data);

    std::vector<Node> nodes_;
    std::vector<int> top_;
    QHash<QString, int> groups_;  // path -> group node
    QHash<qint32, int> leaves_;   // bookmark id -> its first leaf
    mutable std::vector<int> order_;
    mutable bool orderValid_ = false;
};

}  // namespace corvane
