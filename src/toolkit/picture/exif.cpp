#include "picture/internal/exif.h"

#include <cstdint>
#include <cstring>

namespace toolkit::detail {

namespace {

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShort = 3;
constexpr unsigned kLong = 4;
constexpr std::uint64_t kEntryBytes = 12;

// The TIFF structure inside the segment: every read is bounds-checked, offsets are 64 bits.
class Tiff {
  public:
    Tiff(const unsigned char* bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}

    // Whether `count` bytes from `at` lie inside; never adds past the end to find out.
    bool Holds(std::uint64_t at, std::uint64_t count) const {
        return at <= size_ && count <= size_ - at;
    }
    bool ReadOrder() {
        if (!Holds(0, 8)) return false;
        if (bytes_[0] == 'M' && bytes_[1] == 'M') {
            big_ = true;
        } else if (!(bytes_[0] == 'I' && bytes_[1] == 'I')) {
            return false;
        }
        return U16(2) == 0x2A;
    }
    // Callers check Holds first.
    unsigned U16(std::uint64_t at) const {
        const unsigned a = bytes_[at];
        const unsigned b = bytes_[at + 1];
        return big_ ? (a << 8) | b : a | (b << 8);
    }
    std::uint64_t U32(std::uint64_t at) const {
        const std::uint64_t high = big_ ? U16(at) : U16(at + 2);
        const std::uint64_t low = big_ ? U16(at + 2) : U16(at);
        return (high << 16) | low;
    }

  private:
    const unsigned char* bytes_;
    std::uint64_t size_;
    bool big_ = false;
};

// The first value of an entry of this type; its values sit in the entry when they fit in its
// four bytes, and at the offset the entry holds when not.
bool FirstValue(const Tiff& tiff, std::uint64_t entry, unsigned& value) {
    const unsigned type = tiff.U16(entry + 2);
    const std::uint64_t count = tiff.U32(entry + 4);
    if ((type != kShort && type != kLong) || count < 1) return false;
    const std::uint64_t width = type == kShort ? 2 : 4;
    std::uint64_t at = entry + 8;
    if (count > 4 / width) {
        at = tiff.U32(entry + 8);
        if (!tiff.Holds(at, width)) return false;
    }
    value = type == kShort ? tiff.U16(at) : static_cast<unsigned>(tiff.U32(at));
    return true;
}

}  // namespace

bool IsExifSignature(const unsigned char* head, std::size_t length) {
    return length >= kExifSignatureLength && std::memcmp(head, "Exif\0\0", 6) == 0;
}

int ExifOrientation(const unsigned char* data, std::size_t length) {
    if (!IsExifSignature(data, length)) return 0;
    Tiff tiff(data + kExifSignatureLength, std::uint64_t{length} - kExifSignatureLength);
    if (!tiff.ReadOrder()) return 0;
    const std::uint64_t directory = tiff.U32(4);
    if (directory < 8 || !tiff.Holds(directory, 2)) return 0;
    const unsigned entries = tiff.U16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + 2 + kEntryBytes * i;
        if (!tiff.Holds(entry, kEntryBytes)) return 0;
        if (tiff.U16(entry) != kOrientationTag) continue;
        unsigned value = 0;
        if (!FirstValue(tiff, entry, value) || value < 1 || value > 8) return 0;
        return static_cast<int>(value);
    }
    return 0;
}

}  // namespace toolkit::detail
