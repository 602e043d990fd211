#include "platform/base/AllocatorTuning.h"

#include <cstdlib> // says whether this is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vendara {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Up to 16 MB free at the top of a heap stays; blocks under 4 MB come from the heap, so
    // a large query result is not mapped and unmapped each time.
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

} // namespace vendara
