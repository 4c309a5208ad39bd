#pragma once
// The photos of the bookmarks the mouse passes over on the map, kept for
// the map's hint. The hint is drawn in the mouse move and must not wait for
// the database: a photo not kept yet is asked of the bookmark read store
// once, and until its answer is in the hint passes the bookmark over (the
// next move over it shows the photo). A missing row is kept as missing, so
// that it is not asked again on every move. At most kKept rows are kept,
// the oldest dropped first; forget() drops them all when the bookmarks are
// read again (a photo may have changed).
#include "map/map_hints.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace corvane {

class BookmarkHoverPhotos {
public:
    static constexpr int kKept = 32;

    enum class Look { Kept, Missing, Ask, Asked };
    // What is known of `id`: Kept (*row filled), Missing (the row is not
    // there), Ask (not known: the caller asks the store now; later looks
    // say Asked until answered) or Asked.
    Look look(qint32 id, BookmarkPhotoRow* row);
    // The answer for `id`: its row, or none when it is missing. A read that
    // failed is not kept: the next look asks again.
    void answered(qint32 id, const std::optional<BookmarkPhotoRow>& row);
    void failed(qint32 id);
    void forget();

    int kept() const { return int(rows_.size()); }

private:
    QHash<qint32, std::optional<BookmarkPhotoRow>> rows_;
    QList<qint32> order_;  // oldest first
    QSet<qint32> asked_;
};

}  // namespace corvane
