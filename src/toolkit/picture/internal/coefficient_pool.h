#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The memory of libjpeg's whole-picture coefficients, which a progressive JPEG needs for as
// long as it decodes: tens of megabytes a photo. Between the decodes of one run the pages stay
// mapped, resized to the next photo's need, so that it does not fault them in anew; when the
// run ends they go back to the system whole, never left to the allocator's heaps.

#include <cstddef>
#include <mutex>
#include <vector>

namespace toolkit::detail {

class CoefficientPool {
  public:
    struct Buffer {
        void* data = nullptr;
        std::size_t size = 0;
    };

    // Keeps up to `spare` buffers between decodes, one for each thread that decodes, and no
    // more spare pages than leave the mapped total within `limit`.
    CoefficientPool(int spare, long long limit);
    ~CoefficientPool();
    CoefficientPool(const CoefficientPool&) = delete;
    CoefficientPool& operator=(const CoefficientPool&) = delete;

    // A buffer of exactly `bytes`, every byte zero; data is null when the system has no memory
    // for it.
    Buffer Take(std::size_t bytes);
    // Back for a later Take.
    void Give(Buffer buffer);

    // Bytes mapped now, in use and spare.
    std::size_t Mapped() const;

  private:
    // Unmaps spare buffers, the largest first, until `more` bytes fit within the limit; the
    // caller holds the lock.
    void MakeRoom(std::size_t more);

    mutable std::mutex mutex_;
    std::vector<Buffer> spare_;
    std::size_t keep_ = 1;
    std::size_t limit_ = 0;
    std::size_t mapped_ = 0;
};

}  // namespace toolkit::detail
