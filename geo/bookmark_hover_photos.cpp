/*
 * Tracks each bookmark id from unknown to asked to kept: look() marks it asked, answered() stores
 * its row or its absence, and failed() makes it unknown again.
 */
#include "geo/bookmark_hover_photos.h"

namespace corvane {

BookmarkHoverPhotos::Look BookmarkHoverPhotos::look(qint32 id, BookmarkPhotoRow* row)
{
    const auto it = rows_.constFind(id);
    if (it != rows_.cend()) {
        if (!it->has_value())
            return Look::Missing;
        if (row)
            *row = **it;
        return Look::Kept;
    }
    if (asked_.contains(id))
        return Look::Asked;
    asked_.insert(id);
    return Look::Ask;
}

void BookmarkHoverPhotos::answered(qint32 id, const std::optional<BookmarkPhotoRow>& row)
{
    if (!asked_.remove(id))
        return;  // forgotten meanwhile: the row may be older than the reread
    if (!rows_.contains(id))
        order_.append(id);
    rows_.insert(id, row);
    // Oldest means first answered: a 33rd row drops the first, however recently that one was
    // looked at.
    while (order_.size() > kKept)
        rows_.remove(order_.takeFirst());
}

void BookmarkHoverPhotos::failed(qint32 id)
{
    asked_.remove(id);
}

void BookmarkHoverPhotos::forget()
{
    rows_.clear();
    order_.clear();
    asked_.clear();
}

}  // namespace corvane
