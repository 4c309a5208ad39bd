#pragma once
// The bookmarks' check states (save_state_bookmarks) written by a store of
// their own off the main thread (StateSaveStore): a save copies the cache's
// states when it is asked.
#include "geo/state_save_store.h"

namespace corvane {

class Bookmarks;

class BookmarkStateStore : public StateSaveStore {
    Q_OBJECT
public:
    explicit BookmarkStateStore(QObject* parent = nullptr);
    ~BookmarkStateStore() override;

    // The cache's check states as they are now; answered by saved.
    void save(const Bookmarks& bookmarks);
};

}  // namespace corvane
