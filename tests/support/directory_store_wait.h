#pragma once
// Runs events until the objects directory's store has answered every
// request made of it (false when the cap of `timeoutMs`, scaled, passed first).
#include "data/object_directory_store.h"
#include "platform/worker_call.h"
#include "tests/support/test_caps.h"

namespace corvane::test {

inline bool settled(ObjectDirectoryStore& store, int timeoutMs = kHangCapMs)
{
    return waitForSignal(&store, &ObjectDirectoryStore::answered, [&store] { return store.pending() == 0; },
                         testCapMs(timeoutMs));
}

}  // namespace corvane::test
