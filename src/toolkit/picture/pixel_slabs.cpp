/*
 * Hands out QImages whose pixels lie in equal slots of large mapped slabs, rather than in an
 * allocation per image. Make takes a free slot, mapping a slab when none is open, and gives the
 * QImage Release as its cleanup function. Qt calls that when the last copy of the image goes; the
 * slot is then free again, and a slab with no slot in use is unmapped. The mutex in the shared
 * state guards the open list and the slabs' counts, so an image may end on another thread than the
 * one that made it.
 */
#include "picture/internal/pixel_slabs.h"

#include <sys/mman.h>

#include <cstddef>
#include <mutex>
#include <vector>

namespace toolkit::detail {

namespace {

constexpr int kSlotsPerSlab = 64;
// A Slot fills this exactly on a 64-bit system: 8 bytes of pointer, 4 of index, 4 of padding.
constexpr std::size_t kHeader = 16;  // before each slot's pixels: the slab and the slot

struct Slab;

struct Slot {
    Slab* slab;
    int index;
};

}  // namespace

struct PixelSlabs::State {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype bytesPerLine = 0;
    std::size_t slotBytes = 0;
    std::mutex mutex;
    std::vector<Slab*> open;  // slabs with a free slot
};

namespace {

struct Slab {
    std::shared_ptr<PixelSlabs::State> state;  // lives while any of its images does
    unsigned char* base = nullptr;
    std::size_t bytes = 0;
    int used = 0;
    std::vector<int> free;
};

unsigned char* SlotAt(const Slab& slab, int index) {
    return slab.base + static_cast<std::size_t>(index) * slab.state->slotBytes;
}

void Release(void* info) {
    auto* slot = static_cast<Slot*>(info);
    Slab* slab = slot->slab;
    // A copy, taken before the lock: deleting the slab may drop the last other reference, and the
    // mutex must outlive the guard, which is destroyed first.
    const std::shared_ptr<PixelSlabs::State> state = slab->state;
    const std::lock_guard lock(state->mutex);
    // A full slab had left the open list, so it returns with its first free slot; testing after
    // the push would miss that.
    if (slab->free.empty()) state->open.push_back(slab);
    slab->free.push_back(slot->index);
    if (--slab->used > 0) return;
    // With all its slots free the slab is in the open list, and Make would hand out unmapped
    // memory if it stayed there.
    std::erase(state->open, slab);
    ::munmap(slab->base, slab->bytes);
    delete slab;
}

}  // namespace

PixelSlabs::PixelSlabs(QSize size, QImage::Format format) : state_(std::make_shared<State>()) {
    state_->size = size;
    state_->format = format;
    // One pixel is enough to learn the format's depth: at 24 bits, a row 5 pixels wide takes 15
    // bytes, padded to 16.
    const QImage probe(1, 1, format);
    // Rows on 4-byte boundaries, as Qt lays out an image of its own.
    state_->bytesPerLine = (static_cast<qsizetype>(size.width()) * probe.depth() / 8 + 3) / 4 * 4;
    const std::size_t pixels = static_cast<std::size_t>(state_->bytesPerLine) * size.height();
    // Rounded up to 16 so that headers and pixels start on multiples of 16: 100 bytes of pixels
    // make a slot of 16 + 112 = 128.
    state_->slotBytes = kHeader + (pixels + 15) / 16 * 16;
}

// The slabs still in use keep the state; only the handle goes.
PixelSlabs::~PixelSlabs() = default;

QSize PixelSlabs::Size() const { return state_->size; }

QImage::Format PixelSlabs::Format() const { return state_->format; }

// Gives a null image when the size is empty or the mapping fails. The pixels are not cleared: a
// reused slot still shows its former image.
QImage PixelSlabs::Make() {
    State& s = *state_;
    if (s.size.isEmpty()) return {};
    Slab* slab = nullptr;
    int index = 0;
    {
        const std::lock_guard lock(s.mutex);
        if (s.open.empty()) {
            const std::size_t bytes = s.slotBytes * kSlotsPerSlab;
            void* base =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (base == MAP_FAILED) return {};
            auto* made = new Slab;
            made->state = state_;
            made->base = static_cast<unsigned char*>(base);
            made->bytes = bytes;
            made->free.reserve(kSlotsPerSlab);
            // Handed out from the front: a slab fills its first pages first.
            for (int i = kSlotsPerSlab - 1; i >= 0; --i) made->free.push_back(i);
            s.open.push_back(made);
        }
        slab = s.open.back();
        index = slab->free.back();
        slab->free.pop_back();
        ++slab->used;
        // The slab came from the back of the list, so this removes that very one.
        if (slab->free.empty()) s.open.pop_back();
    }
    // No lock is needed here: the slot is this call's own, and being counted in used it keeps the
    // slab mapped.
    unsigned char* at = SlotAt(*slab, index);
    auto* slot = new (at) Slot{slab, index};
    return QImage(at + kHeader, s.size.width(), s.size.height(), s.bytesPerLine, s.format, Release,
                  slot);
}

// Reads rows as 32-bit QRgb and writes three bytes a pixel, so it needs a 32-bit image no larger
// than Size() and slabs made for RGB888.
QImage PixelSlabs::CopyRgb(const QImage& opaque) {
    QImage copy = Make();
    if (copy.isNull()) return opaque.convertToFormat(QImage::Format_RGB888);
    uchar* bits = copy.bits();
    for (int y = 0; y < opaque.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        uchar* out = bits + y * copy.bytesPerLine();
        for (int x = 0; x < opaque.width(); ++x, out += 3) {
            out[0] = static_cast<uchar>(qRed(in[x]));
            out[1] = static_cast<uchar>(qGreen(in[x]));
            out[2] = static_cast<uchar>(qBlue(in[x]));
        }
    }
    return copy;
}

}  // namespace toolkit::detail
