#include "toolkit/host/memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace toolkit {

namespace {
// Above a thumbnail's reduced decode (1.5 MB for 24 MP), below a photo's coefficients; a fixed
// threshold also keeps glibc from raising it, and the trim threshold with it.
constexpr int kLargeBlock = 8 << 20;
// Free memory an arena keeps at its end for the next decode: at glibc's 128 KB every photo's
// buffers went back and came again, a run on one core 7 % slower.
constexpr int kKeptAtTheEnd = 2 << 20;
}  // namespace

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // main() calls it before any thread exists.
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);    // NOLINT(concurrency-mt-unsafe)
    mallopt(M_TRIM_THRESHOLD, kKeptAtTheEnd);  // NOLINT(concurrency-mt-unsafe)
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace toolkit
