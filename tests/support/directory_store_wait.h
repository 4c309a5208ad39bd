#pragma once
// Runs events until the objects directory's store has answered every
// request made of it (false when `timeoutMs` passed first).
#include "data/object_directory_store.h"
#include "platform/worker_call.h"

namespace corvane::test {

inline bool settled(ObjectDirectoryStore& store, int timeoutMs = 30000)
{
    return waitForSignal(&store, &ObjectDirectoryStore::answered, [&store] { return store.pending() == 0; },
                         timeoutMs);
}

}  // namespace corvane::test
