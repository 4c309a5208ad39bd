#pragma once
// bookmarkCache: every bookmark that has a position, in table order, as the
// map's hints and clicks, the control points and the check-state saver read
// it. Kept in step with the tree's check boxes by id.
#include "geo/bookmark_node.h"
#include "geo/bookmark_tree.h"
#include "map/map_hints.h"

#include <QHash>

#include <span>
#include <vector>

namespace corvane {

class BookmarkCache {
public:
    const std::vector<recc>& entries() const { return entries_; }
    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    void clear();
    // Builds the cache from rows in table order: every row whose lon, lat
    // and level are all not 255 (algorithm of refresh_points).
    void rebuild(const std::vector<BookmarkRow>& rows);
    void append(const recc& entry);

    // The flag of every entry with that id.
    void setChecked(qint32 id, bool checked);
    void checkAll(BookmarkTree::CheckAll how);
    // The checked flags of the tree's bookmark leaves copied into the
    // entries of the same ids.
    void takeChecks(const BookmarkTree& tree);

    // The entries as the map's hints see them.
    std::span<const HoverBookmark> hover() const;

private:
    std::vector<recc> entries_;
    QHash<qint32, std::vector<int>> byId_;
    mutable std::vector<HoverBookmark> hover_;
    mutable bool hoverValid_ = false;
};

}  // namespace corvane
