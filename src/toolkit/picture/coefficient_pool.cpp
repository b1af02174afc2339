/*
 * Lends out zeroed anonymous mappings and keeps returned ones, so that the next Take can resize a
 * spare instead of mapping afresh. Take picks a spare, makes room under the limit, then remaps or
 * maps; Give keeps the buffer or unmaps it. The mutex guards the spares and the byte count, which
 * covers buffers lent out as well as spares.
 */
#include "picture/internal/coefficient_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace toolkit::detail {

CoefficientPool::CoefficientPool(int spare, long long limit)
    : keep_(static_cast<std::size_t>(std::max(1, spare))),
      limit_(static_cast<std::size_t>(std::max(0LL, limit))) {}

CoefficientPool::~CoefficientPool() {
    for (const Buffer& buffer : spare_) ::munmap(buffer.data, buffer.size);
}

CoefficientPool::Buffer CoefficientPool::Take(std::size_t bytes) {
    // A mapping of zero bytes would fail.
    bytes = std::max<std::size_t>(bytes, 1);
    Buffer buffer;
    {
        const std::lock_guard lock(mutex_);
        // The spare closest in size: the fewest pages to add or to give back.
        auto best = spare_.end();
        auto distance = [bytes](const Buffer& b) {
            return b.size > bytes ? b.size - bytes : bytes - b.size;
        };
        for (auto it = spare_.begin(); it != spare_.end(); ++it) {
            if (best == spare_.end() || distance(*it) < distance(*best)) best = it;
        }
        if (best != spare_.end()) {
            buffer = *best;
            spare_.erase(best);
        }
        // The chosen spare is already off the list, so MakeRoom cannot unmap it, yet its bytes
        // still count: only the growth needs room.
        if (bytes > buffer.size) MakeRoom(bytes - buffer.size);
    }
    if (buffer.data) {
        void* moved = ::mremap(buffer.data, buffer.size, bytes, MREMAP_MAYMOVE);
        if (moved != MAP_FAILED) {
            // The pages kept hold the last photo's coefficients, to the end of the last one
            // (a buffer that ended inside it grows over the rest); the pages added are zero.
            const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            // With 4096-byte pages, growing from 5000 to 10000 bytes clears 8192; shrinking to
            // 3000 clears just 3000.
            std::memset(moved, 0, std::min((buffer.size + page - 1) / page * page, bytes));
            const std::lock_guard lock(mutex_);
            mapped_ = mapped_ - buffer.size + bytes;
            return {moved, bytes};
        }
        ::munmap(buffer.data, buffer.size);
        // The lock was released for the system calls, so the count is adjusted by this buffer's
        // size, not set.
        const std::lock_guard lock(mutex_);
        mapped_ -= buffer.size;
    }
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return {};
    const std::lock_guard lock(mutex_);
    mapped_ += bytes;
    return {data, bytes};
}

// Called with the mutex held. Unmaps the largest spares first; once none is left, the Take goes
// ahead even above the limit.
void CoefficientPool::MakeRoom(std::size_t more) {
    std::sort(spare_.begin(), spare_.end(),
              [](const Buffer& a, const Buffer& b) { return a.size < b.size; });
    while (!spare_.empty() && mapped_ + more > limit_) {
        ::munmap(spare_.back().data, spare_.back().size);
        mapped_ -= spare_.back().size;
        spare_.pop_back();
    }
}

void CoefficientPool::Give(Buffer buffer) {
    if (!buffer.data) return;
    const std::lock_guard lock(mutex_);
    // A Take may have passed the limit, and buffers coming back are then unmapped until the count
    // is within it again.
    if (spare_.size() >= keep_ || mapped_ > limit_) {
        ::munmap(buffer.data, buffer.size);
        mapped_ -= buffer.size;
        return;
    }
    spare_.push_back(buffer);
}

std::size_t CoefficientPool::Mapped() const {
    const std::lock_guard lock(mutex_);
    return mapped_;
}

}  // namespace toolkit::detail
