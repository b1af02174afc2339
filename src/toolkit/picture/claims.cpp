#include "picture/internal/claims.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "picture/internal/decode.h"

namespace toolkit::detail {

namespace {

// Every picture of up to this many pixels opens, whatever its file holds.
constexpr long long kFreePixels = 1LL << 16;
// A stored BMP may lack up to three quarters of its rows.
constexpr long long kStoredRowsFactor = 4;
// A run of RLE8 gives at most 255 pixels for two bytes; this leaves room for end-of-line and
// delta codes over a blank picture.
constexpr long long kRunLengthPixelsPerByte = 1024;
// An LZW code, of 9 bits at the least, stands for a string of at most 4096 pixels.
constexpr long long kGifPixelsPerByte = 4096 * 8 / 9;

bool BitmapFits(int fd, long long fileSize) {
    unsigned char header[34] = {};
    if (!ReadAt(fd, header, sizeof header, 0)) return true;  // too short: Qt refuses it
    const long long offset = U32(header + 10);
    const std::uint32_t infoSize = U32(header + 14);
    long long width = 0;
    long long height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {  // the old core header: 16-bit sizes, rows as stored
        width = U16(header + 18);
        height = U16(header + 20);
        bits = U16(header + 24);
    } else if (infoSize >= 16) {
        width = static_cast<std::int32_t>(U32(header + 18));
        height = static_cast<std::int32_t>(U32(header + 22));
        bits = U16(header + 28);
        compression = infoSize >= 20 ? U32(header + 30) : 0;
    } else {
        return true;  // no header Qt reads
    }
    width = std::llabs(width);
    height = std::llabs(height);
    // A picture above the largest that opens is refused before this is asked, for its size.
    if (width * height <= kFreePixels || width * height > kMaxPicturePixels) return true;
    const long long present = fileSize > offset ? fileSize - offset : 0;
    switch (compression) {
        case 1:  // RLE8
        case 2:  // RLE4
            return width * height <= kRunLengthPixelsPerByte * present + kFreePixels;
        default: {
            const long long stride = (width * bits + 31) / 32 * 4;
            return stride * height <= kStoredRowsFactor * present + kFreePixels;
        }
    }
}

bool GifFits(int fd, long long fileSize, const QSize& claimed) {
    unsigned char header[10] = {};
    if (!ReadAt(fd, header, sizeof header, 0)) return true;
    // The logical screen, which the picture takes, and the first frame, which Qt reports.
    const long long screen = static_cast<long long>(U16(header + 6)) * U16(header + 8);
    const long long frame = static_cast<long long>(claimed.width()) * claimed.height();
    const long long most = kGifPixelsPerByte * fileSize + kFreePixels;
    return screen <= most && frame <= most;
}

}  // namespace

bool ClaimFitsTheBytes(int fd, long long fileSize, const QByteArray& format, const QSize& claimed) {
    if (format == "bmp") return BitmapFits(fd, fileSize);
    if (format == "gif") return GifFits(fd, fileSize, claimed);
    return true;
}

std::uint32_t U16(const void* at) {
    const auto* b = static_cast<const unsigned char*>(at);
    return b[0] | (std::uint32_t{b[1]} << 8);
}
std::uint32_t U32(const void* at) {
    const auto* b = static_cast<const unsigned char*>(at);
    return U16(b) | (U16(b + 2) << 16);
}

bool ReadAt(int fd, void* into, std::size_t count, long long at) {
    char* const bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes + done, count - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace toolkit::detail
