/*
 * Holds the tree as one growing vector of nodes that name their parent and children by index, so
 * an index stays good until clear(). addRow() finds or makes the groups of a row's path and hangs
 * the leaf under the deepest one, with addNode() doing the linking for both. Adding a node marks
 * the cached tree order stale, and order() builds it again when search() or bookmarkAt() next
 * walks it. Check flags live in the nodes, and changing them leaves the order alone.
 */
#include "geo/bookmark_tree.h"

#include "geo/tree_order.h"
#include "shell/geo_math.h"

namespace corvane {

void BookmarkTree::clear()
{
    nodes_.clear();
    top_.clear();
    groups_.clear();
    leaves_.clear();
    order_.clear();
    orderValid_ = false;
}

const std::vector<int>& BookmarkTree::children(int parent) const
{
    return parent < 0 ? top_ : nodes_[size_t(parent)].children;
}

int BookmarkTree::addNode(int parent, const QString& text, const ArtIdPoint& data)
{
    const int index = int(nodes_.size());
    Node n;
    n.text = text;
    n.data = data;
    n.parent = parent;
    // The reference can point into an element of nodes_, so it is used up before the push_back
    // below, which may move the whole vector.
    std::vector<int>& siblings = parent < 0 ? top_ : nodes_[size_t(parent)].children;
    n.row = int(siblings.size());
    siblings.push_back(index);
    nodes_.push_back(std::move(n));
    orderValid_ = false;
    return index;
}

int BookmarkTree::addRow(const BookmarkRow& row)
{
    const QStringList parts = row.group.split(QLatin1Char('|'));
    // The deepest group of the path that is there already.
    int parent = -1;
    int next = 0;
    QString prefix;
    // With "a|b" in the tree, a row for "a|b|c|d" stops here at next = 2 with parent at b, and the
    // second loop adds only c and d.
    for (; next < parts.size(); ++next) {
        const QString p = next == 0 ? parts[0] : prefix + QLatin1Char('|') + parts[next];
        const auto it = groups_.constFind(p);
        if (it == groups_.constEnd())
            break;
        parent = it.value();
        prefix = p;
    }
    // The rest of the path, each a group under the one before.
    ArtIdPoint group;
    group.checked = row.checked;
    for (; next < parts.size(); ++next) {
        prefix = next == 0 ? parts[0] : prefix + QLatin1Char('|') + parts[next];
        parent = addNode(parent, parts[next], group);
        groups_.insert(prefix, parent);
    }
    // A group row ends here: its path now exists, and it gets no leaf.
    if (isGroupRow(row.name, row.lon, row.lat, row.level))
        return -1;
    ArtIdPoint leaf;
    leaf.id = row.id;
    leaf.name = row.name;
    leaf.level = row.level;
    leaf.lon = row.lon;
    leaf.lat = row.lat;
    leaf.checked = row.checked;
    leaf.hasPhoto = row.hasPhoto;
    if (isWebCamera(row.name))
        leaf.comment = row.comment;
    const int index = addNode(parent, row.name, leaf);
    // When an id comes twice, both rows get a node but leafOf() keeps answering with the first.
    if (!leaves_.contains(row.id))
        leaves_.insert(row.id, index);
    return index;
}

const std::vector<int>& BookmarkTree::order() const
{
    if (orderValid_)
        return order_;
    order_.clear();
    depth_first_order(top_, nodes_, order_);
    orderValid_ = true;
    return order_;
}

int BookmarkTree::groupAt(const QString& path) const
{
    return groups_.value(path, -1);
}

QString BookmarkTree::groupForNewLeaf(int selected) const
{
    if (selected >= 0 && !isBookmark(selected))
        return pathOf(selected);
    if (selected >= 0 && nodes_[size_t(selected)].parent >= 0)
        return pathOf(nodes_[size_t(selected)].parent);
    return undefinedGroupName();
}

QString BookmarkTree::parentPathOf(int node) const
{
    const int parent = node >= 0 && node < size() ? nodes_[size_t(node)].parent : -1;
    return parent >= 0 ? pathOf(parent) : QString();
}

bool BookmarkTree::inBranch(int node, int top) const
{
    for (int n = node; n >= 0; n = nodes_[size_t(n)].parent)
        if (n == top)
            return true;
    return false;
}

QString BookmarkTree::pathOf(int node) const
{
    QStringList parts;
    for (int n = node; n >= 0; n = nodes_[size_t(n)].parent)
        parts.prepend(nodes_[size_t(n)].text);
    return parts.join(QLatin1Char('|'));
}

int BookmarkTree::leafOf(qint32 id) const
{
    return leaves_.value(id, -1);
}

std::vector<qint32> BookmarkTree::setSubtreeChecked(int node, bool checked)
{
    std::vector<qint32> ids;
    if (node < 0 || node >= size())
        return ids;
    // Children are pushed in order and popped from the back, so siblings are visited last to first
    // and the ids do not follow tree order.
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        Node& x = nodes_[size_t(n)];
        x.data.checked = checked;
        if (!no_bookmark(x.data))
            ids.push_back(x.data.id);
        stack.insert(stack.end(), x.children.begin(), x.children.end());
    }
    return ids;
}

void BookmarkTree::checkAll(CheckAll how)
{
    // Invert flips each node by itself, so a group's flag is not worked out from its leaves.
    for (Node& n : nodes_)
        n.data.checked = how == CheckAll::All ? true : how == CheckAll::None ? false : !n.data.checked;
}

int BookmarkTree::search(const QString& text, bool context) const
{
    // Every caption starts with the empty string, so without this check an empty text would hit
    // the first node.
    if (text.isEmpty())
        return -1;
    const QString wanted = text.toCaseFolded();
    for (int n : order()) {
        const QString caption = nodes_[size_t(n)].text.toCaseFolded();
        if (context ? caption.contains(wanted) : caption.startsWith(wanted))
            return n;
    }
    return -1;
}

std::optional<QString> BookmarkTree::bookmarkAt(double lon, double lat, int radiusMetres) const
{
    std::optional<QString> found;
    for (int n : order()) {
        const ArtIdPoint& d = nodes_[size_t(n)].data;
        if (d.id <= 0)
            continue;
        const double km = length_coords(d.lon, d.lat, lon, lat);
        // The comparison is strict, and a later hit replaces an earlier one, nearer or not. With a
        // radius of 100, a bookmark at 0.05 km counts (50 m), one at exactly 0.1 km does not, and
        // a radius of 0 finds nothing.
        if (radiusMetres > km * 1000)
            found = d.name.left(kCacheNameLength);
    }
    return found;
}

}  // namespace corvane
