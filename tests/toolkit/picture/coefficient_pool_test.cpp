#include "picture/internal/coefficient_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using toolkit::detail::CoefficientPool;

bool AllZero(const CoefficientPool::Buffer& buffer) {
    const auto* bytes = static_cast<const unsigned char*>(buffer.data);
    return std::all_of(bytes, bytes + buffer.size, [](unsigned char b) { return b == 0; });
}

TEST(CoefficientPool, ABufferTakenAgainIsZeroWhateverSizeItComesBackAt) {
    CoefficientPool pool(1, 64 << 20);
    // Smaller, larger and the same as the buffer last given back; and larger again than one
    // that ended inside a page, whose rest the last photo wrote.
    for (const std::size_t bytes :
         {std::size_t{3} << 20, std::size_t{1} << 20, std::size_t{5} << 20, std::size_t{5} << 20,
          std::size_t{7}, (std::size_t{1} << 20) + 7, std::size_t{2} << 20}) {
        SCOPED_TRACE(bytes);
        CoefficientPool::Buffer buffer = pool.Take(bytes);
        ASSERT_NE(buffer.data, nullptr);
        ASSERT_EQ(buffer.size, bytes);
        EXPECT_TRUE(AllZero(buffer));
        std::memset(buffer.data, 0x5A, buffer.size);
        pool.Give(buffer);
        // One buffer, the one just given back, stays mapped between decodes.
        EXPECT_EQ(pool.Mapped(), bytes);
    }
}

TEST(CoefficientPool, KeepsOneSpareBufferForEachThreadAndNoMoreThanTheLimit) {
    struct Case {
        const char* what;
        int spare;
        long long limit;
        std::size_t mappedAfter;  // of three 1 MiB buffers given back
    };
    const Case cases[] = {
        {"one thread", 1, 64 << 20, 1 << 20},
        {"three threads", 3, 64 << 20, 3 << 20},
        {"six threads, room for two", 6, 2 << 20, 2 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoefficientPool pool(c.spare, c.limit);
        const CoefficientPool::Buffer taken[] = {pool.Take(1 << 20), pool.Take(1 << 20),
                                                 pool.Take(1 << 20)};
        // In use, the limit does not hold them back.
        EXPECT_EQ(pool.Mapped(), std::size_t{3} << 20);
        for (const auto& buffer : taken) pool.Give(buffer);
        EXPECT_EQ(pool.Mapped(), c.mappedAfter);
    }
}

TEST(CoefficientPool, MakesRoomForANewBufferByUnmappingSpareOnes) {
    CoefficientPool pool(2, 3 << 20);
    const CoefficientPool::Buffer a = pool.Take(1 << 20);
    const CoefficientPool::Buffer b = pool.Take(1 << 20);
    const CoefficientPool::Buffer c = pool.Take(1 << 20);
    pool.Give(a);
    pool.Give(b);
    // Two spare, one in use: a buffer grown to 2 MiB leaves no room for the other spare.
    const CoefficientPool::Buffer grown = pool.Take(2 << 20);
    EXPECT_EQ(pool.Mapped(), std::size_t{3} << 20);
    pool.Give(grown);
    pool.Give(c);
    EXPECT_EQ(pool.Mapped(), std::size_t{3} << 20);
}

}  // namespace
