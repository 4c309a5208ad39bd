/*
 * Holds the positioned bookmarks as a flat list, with an index from id to list slots for updating
 * check flags. The map's view is a second list made on demand: a change to the entries drops
 * hoverValid_, and the next hover() copies them afresh. New code that alters an entry must drop
 * the flag too, or the map keeps the old values.
 */
#include "geo/bookmark_cache.h"

namespace corvane {

void BookmarkCache::clear()
{
    entries_.clear();
    byId_.clear();
    hoverValid_ = false;
}

void BookmarkCache::append(const recc& entry)
{
    // Taken before the push, so it is the slot the entry is about to fill; entries sharing an id
    // gather several slots.
    byId_[entry.id].push_back(int(entries_.size()));
    entries_.push_back(entry);
    hoverValid_ = false;
}

void BookmarkCache::rebuild(const std::vector<BookmarkRow>& rows)
{
    clear();
    entries_.reserve(rows.size());
    for (const BookmarkRow& r : rows) {
        if (r.lon == kGroupMark || r.lat == kGroupMark || r.level == kGroupMark)
            continue;
        recc e;
        e.lon = r.lon;
        e.lat = r.lat;
        e.radius = r.radius;
        e.name = r.name.left(kCacheNameLength);
        e.id = r.id;
        e.checked = r.checked;
        // Tested on the full name, because e.name may already be cut short.
        if (isWebCamera(r.name))
            e.comment = r.comment;
        e.hasPhoto = r.hasPhoto;
        append(e);
    }
}

void BookmarkCache::setChecked(qint32 id, bool checked)
{
    const auto it = byId_.constFind(id);
    if (it == byId_.constEnd())
        return;
    for (int i : it.value())
        entries_[size_t(i)].checked = checked;
    hoverValid_ = false;
}

void BookmarkCache::checkAll(BookmarkTree::CheckAll how)
{
    for (recc& e : entries_)
        e.checked = how == BookmarkTree::CheckAll::All    ? true
            : how == BookmarkTree::CheckAll::None         ? false
                                                          : !e.checked;
    hoverValid_ = false;
}

void BookmarkCache::takeChecks(const BookmarkTree& tree)
{
    for (int n = 0; n < tree.size(); ++n)
        if (tree.isBookmark(n))
            setChecked(tree.node(n).data.id, tree.node(n).data.checked);
}

std::span<const HoverBookmark> BookmarkCache::hover() const
{
    if (!hoverValid_) {
        hover_.clear();
        hover_.reserve(entries_.size());
        for (const recc& e : entries_) {
            HoverBookmark h;
            h.lon = e.lon;
            h.lat = e.lat;
            h.name = e.name;
            h.id = e.id;
            h.hasPhoto = e.hasPhoto;
            h.checked = e.checked;
            h.link = e.comment;
            hover_.push_back(std::move(h));
        }
        hoverValid_ = true;
    }
    // The span points into hover_, so it must not be kept past a later call that rebuilds the
    // list.
    return hover_;
}

}  // namespace corvane
