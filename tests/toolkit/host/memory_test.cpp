#include "toolkit/host/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A sanitizer brings an allocator of its own in place of glibc's, which the settings do not reach.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVINDEL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVINDEL_OWN_ALLOCATOR 1
#endif
#endif

namespace {

#if defined(__GLIBC__)
// Blocks from the system directly, in use now.
std::size_t SystemBlocks() { return mallinfo2().hblks; }

// Seen from outside, so that the compiler keeps every allocation.
void* volatile seen = nullptr;

void* Touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) std::memset(block, 1, bytes);
    seen = block;
    return seen;
}

TEST(MemoryTest, ALargeBlockComesFromTheSystemEvenAfterALargerOneWasFreed) {
#if defined(ORVINDEL_OWN_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator serves malloc, not glibc's";
#endif
    toolkit::ReturnLargeBlocksWhenFreed();
    // Left to itself, glibc would serve blocks up to this size from its arenas from now on.
    std::free(Touched(24u << 20));
    const std::size_t before = SystemBlocks();
    void* block = Touched(16u << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SystemBlocks(), before + 1) << "16 MB came from an arena, and stays there freed";
    std::free(block);
    EXPECT_EQ(SystemBlocks(), before);
    toolkit::ReturnFreeMemory();
}
#endif

}  // namespace
