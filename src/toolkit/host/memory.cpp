#include "toolkit/host/memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace toolkit {

void UseOneArena() {
#if defined(__GLIBC__)
    // One arena for every thread: what the decoding threads free is then reused by the next
    // decode and given back by ReturnFreeMemory, which cannot shrink the end of a thread's own
    // arena. Rather than a fixed threshold for large blocks, which costs a run its speed
    // (bench/README.md).
    mallopt(M_ARENA_MAX, 1);  // NOLINT(concurrency-mt-unsafe)
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace toolkit
