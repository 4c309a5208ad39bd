#pragma once
// Which drags the schedule's point list takes: one bookmark leaf (no
// children, id above 0) dragged out of the bookmark tree, and nothing else.
#include "map/bookmark_drag.h"

#include <optional>

class QMimeData;
class QObject;

namespace corvane {

std::optional<BookmarkDrag> acceptedBookmarkDrop(const QMimeData* mime, const QObject* source,
                                                 const QObject* bookmarkTree);

}  // namespace corvane
