/*
 * Sets two glibc malloc thresholds; with another C library the call does nothing.
 */
#include "core/memory_reuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace orvane
