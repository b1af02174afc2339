#include "toolkit/host/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// The arenas glibc has made so far, from its own report.
int Arenas() {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, size);
    std::free(text);
    int count = 0;
    for (size_t at = xml.find("<heap nr="); at != std::string::npos;
         at = xml.find("<heap nr=", at + 1)) {
        ++count;
    }
    return count;
}

// Seen from outside, so that the compiler keeps every allocation.
void* volatile seen = nullptr;

TEST(MemoryTest, ADecodingThreadAllocatesWhereTheRestOfTheProgramDoes) {
    toolkit::UseOneArena();
    const int before = Arenas();
    std::thread([] {
        void* block = std::malloc(4u << 20);
        if (block) std::memset(block, 1, 4u << 20);
        seen = block;
        std::free(seen);
    }).join();
    EXPECT_EQ(Arenas(), before) << "the thread got an arena of its own";
    toolkit::ReturnFreeMemory();
}
#endif

}  // namespace
