/*
 * Hands a copy of the cache's check states to the base class, to be written later by the batch
 * save.
 */
#include "geo/bookmark_state_store.h"

#include "geo/bookmarks.h"

namespace corvane {

BookmarkStateStore::BookmarkStateStore(QObject* parent) : StateSaveStore(QStringLiteral("bookmark_states"), parent) {}

BookmarkStateStore::~BookmarkStateStore() = default;

void BookmarkStateStore::save(const Bookmarks& bookmarks)
{
    // The capture is evaluated in this call, so later changes to the cache do not reach the save.
    ask([states = bookmarks.cache.entries()](QSqlDatabase db, QString* error) {
        const CheckSaveReport report = Bookmarks::save_state_bookmarks(db, states);
        if (!report.ok && error)
            *error = report.error;
        return report.ok;
    });
}

}  // namespace corvane
