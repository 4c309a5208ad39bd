/*
 * Fixes glibc's mapping threshold; with other C libraries it does nothing.
 */
#include "platform/heap_return.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane {

void returnLargeBlocksToSystem()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

}  // namespace corvane
