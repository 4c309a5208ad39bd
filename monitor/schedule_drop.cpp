/*
 * Compares the drag's source with the bookmark tree by pointer before anything is decoded, then
 * refuses data that doesn't decode, has children or lacks a positive id.
 */
#include "monitor/schedule_drop.h"

#include <QMimeData>

namespace corvane {

std::optional<BookmarkDrag> acceptedBookmarkDrop(const QMimeData* mime, const QObject* source,
                                                 const QObject* bookmarkTree)
{
    if (!mime || !source || source != bookmarkTree)
        return std::nullopt;
    std::optional<BookmarkDrag> b = decodeBookmarkDrag(mime);
    if (!b || b->hasChildren || b->id <= 0)
        return std::nullopt;
    return b;
}

}  // namespace corvane
