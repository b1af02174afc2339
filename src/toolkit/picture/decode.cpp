#include "picture/internal/decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "picture/internal/claims.h"
#include "picture/internal/jpeg_decode.h"
#include "toolkit/host/error.h"
#include "toolkit/host/files.h"
#include "toolkit/picture/formats.h"

namespace toolkit::detail {

namespace {

// Qt's reader refuses images above this many MiB; the largest picture we open needs this much.
constexpr int kAllocationLimitMb = static_cast<int>((kMaxPicturePixels * 4) >> 20);

// The file as Qt's readers see it, which stops giving bytes once the decode is cancelled: the
// reader then ends at its next read, a row or a buffer later.
class CancellableFile : public QFile {
  public:
    explicit CancellableFile(const std::atomic<bool>* cancel) : cancel_(cancel) {}
    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

  protected:
    qint64 readData(char* data, qint64 most) override {
        if (Cancelled()) return -1;
        return QFile::readData(data, most);
    }

  private:
    const std::atomic<bool>* cancel_;
};

// A failure of the medium rather than of the file is MediumGone: an error the kernel gives for a
// device that is gone or failing, or a file missing along with its folder (a medium unmounted).
void FailWithTheMedium(int error, const std::filesystem::path& hostPath) {
    switch (error) {
        case EIO:
            throw MediumGone(DescribeError(EIO));
        case ENODEV:
        case ENXIO:
        case ENOMEDIUM:
        case ENOTCONN:
        case ESTALE:
            throw MediumGone(kDeviceNotReady);
        case ENOENT: {
            struct stat folder {};
            if (::stat(hostPath.parent_path().c_str(), &folder) != 0)
                throw MediumGone(kDeviceNotReady);
            return;
        }
        default:
            return;
    }
}

// A regular file opened for reading. The open itself never waits: a FIFO opened to read
// blocks until a writer comes, unless asked not to, and anything but a regular file is
// refused before a byte is read.
class OpenedFile {
  public:
    explicit OpenedFile(const std::filesystem::path& hostPath) {
        do {
            fd_ = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            FailWithTheMedium(errno, hostPath);
            throw Error(kFileNotFound);
        }
        const std::optional<FileStamp> stamp = StampOfOpen(fd_);
        if (!stamp) {
            ::close(fd_);
            throw Error(kNotAPicture);
        }
        stamp_ = *stamp;
    }
    ~OpenedFile() { ::close(fd_); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int Descriptor() const { return fd_; }
    const FileStamp& Stamp() const { return stamp_; }

  private:
    int fd_ = -1;
    FileStamp stamp_;
};

// Whether one of Qt's readers is to read a file its content names this format.
bool IsAllowedFormat(const QByteArray& format) {
    const std::string_view name(format.constData(), static_cast<size_t>(format.size()));
    return std::any_of(kPictureFormats.begin(), kPictureFormats.end(),
                       [name](const PictureFormat& f) { return !f.byLibjpeg && f.name == name; });
}

// An image of this size and layout whose every pixel already has a defined value: what a reader
// leaves unwritten (a run-length stream that ends early, a file cut short) keeps it. Palette
// pixels point at the last table entry, once the table is padded; other pixels are opaque black.
QImage Blank(const QSize& size, QImage::Format format, QImage& reuse) {
    QImage image = ReuseOrMake(reuse, size, format);
    if (image.isNull()) return image;
    switch (format) {
        case QImage::Format_Indexed8:
            image.fill(255u);
            break;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            image.fill(1u);
            break;
        default:
            image.fill(qRgb(0, 0, 0));
            break;
    }
    return image;
}

// Qt's BMP reader writes into the image it is given when size and layout match, and leaves
// alone the pixels that the file does not reach. It is given a blank one; should it choose
// another layout than it announced, it reads once more into a blank one of that layout.
QImage ReadBitmap(QIODevice& device, QImage& reuse) {
    QImage image;
    for (int attempt = 0; attempt < 2; ++attempt) {
        device.seek(0);
        QImageReader reader(&device, "bmp");
        const QSize size = attempt == 0 ? reader.size() : image.size();
        const QImage::Format format = attempt == 0 ? reader.imageFormat() : image.format();
        QImage blank = Blank(size, format, reuse);
        const uchar* bits = blank.isNull() ? nullptr : blank.constBits();
        image = std::move(blank);
        if (!reader.read(&image) || image.isNull()) return {};
        if (image.constBits() == bits) break;
    }
    return image;
}

void PutU32(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The rows of an uncompressed BMP whose every row is in the file, as stored.
struct StoredBitmap {
    std::string header;  // everything before the pixels: headers, masks, colour table
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    long long stride = 0;
};

std::optional<StoredBitmap> UncompressedBitmap(int fd, long long fileSize) {
    char head[54] = {};
    if (!ReadAt(fd, head, sizeof head, 0) || head[0] != 'B' || head[1] != 'M') return {};
    const long long offset = U32(head + 10);
    const std::uint32_t infoSize = U32(head + 14);
    const auto width = static_cast<std::int32_t>(U32(head + 18));
    const auto height = static_cast<std::int32_t>(U32(head + 22));
    const int bits = static_cast<int>(U16(head + 28));
    const std::uint32_t compression = U32(head + 30);
    const bool masks = (bits == 16 || bits == 32) && compression == 3;
    if (infoSize < 40 || offset < 14 + infoSize || offset > (1 << 20) || width <= 0 ||
        height == 0 || height == INT32_MIN || (compression != 0 && !masks)) {
        return {};
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    // Qt's reader takes the colour table and the masks from where the header says they are, even
    // where they run into the pixels: a part would give them other bytes, so such a file reads
    // whole.
    const std::uint32_t used = U32(head + 46);
    const long long colours = bits <= 8 ? (used != 0 ? used : 1u << bits) : 0;
    const long long maskBytes = masks && infoSize == 40 ? 12 : 0;
    if (colours > 256 || 14 + infoSize + maskBytes + 4 * colours > offset) return {};
    StoredBitmap stored;
    stored.width = width;
    stored.height = height < 0 ? -height : height;
    stored.topDown = height < 0;
    stored.bits = bits;
    stored.stride = (static_cast<long long>(width) * bits + 31) / 32 * 4;
    // A file cut short reads as a whole, as it always has.
    if (offset + stored.stride * stored.height > fileSize) return {};
    stored.header.resize(static_cast<std::size_t>(offset));
    if (!ReadAt(fd, stored.header.data(), stored.header.size(), 0)) return {};
    return stored;
}

// The row of the picture, counted from the top, as the file stores it.
long long StoredRow(const StoredBitmap& stored, int row) {
    return stored.topDown ? row : stored.height - 1 - row;
}

// The part of a BMP of 24 bits a pixel, as Qt's reader gives it: each pixel opaque, its
// bytes blue, green, red.
QImage ReadTrueColourPart(int fd, const StoredBitmap& stored, const QRect& part, QImage& reuse,
                          const std::atomic<bool>* cancel) {
    QImage image = ReuseOrMake(reuse, part.size(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    const auto used = static_cast<std::size_t>(part.width()) * 3;
    std::string row(used, '\0');
    const auto offset = static_cast<long long>(stored.header.size());
    for (int y = 0; y < part.height(); ++y) {
        if (cancel && y % 64 == 0 && cancel->load(std::memory_order_relaxed)) throw Abandoned{};
        const long long at =
            offset + StoredRow(stored, part.y() + y) * stored.stride + part.x() * 3LL;
        if (!ReadAt(fd, row.data(), used, at)) return {};
        const auto* from = reinterpret_cast<const unsigned char*>(row.data());
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < part.width(); ++x, from += 3) {
            to[x] = 0xFF000000u | (QRgb{from[2]} << 16) | (QRgb{from[1]} << 8) | from[0];
        }
    }
    return image;
}

// The part of an uncompressed BMP that shows, read from its own rows alone: the same header
// over only those rows and columns, which Qt's reader turns into exactly the pixels it gives
// for them in the whole picture. Columns start on a whole byte, the few more cut off after.
QImage ReadBitmapPart(int fd, const StoredBitmap& stored, const QRect& part, QImage& reuse,
                      const std::atomic<bool>* cancel) {
    if (stored.bits == 24) return ReadTrueColourPart(fd, stored, part, reuse, cancel);
    const int perByte = stored.bits < 8 ? 8 / stored.bits : 1;
    const int first = part.x() / perByte * perByte;
    const int width = part.right() + 1 - first;
    const long long stride = (static_cast<long long>(width) * stored.bits + 31) / 32 * 4;
    const auto used =
        static_cast<std::size_t>((static_cast<long long>(width) * stored.bits + 7) / 8);
    const long long skip = static_cast<long long>(first) * stored.bits / 8;
    const int rows = part.height();
    std::string bytes = stored.header;
    const std::size_t offset = bytes.size();
    bytes.resize(offset + static_cast<std::size_t>(stride * rows), '\0');
    PutU32(bytes.data() + 2, static_cast<std::uint32_t>(bytes.size()));
    PutU32(bytes.data() + 18, static_cast<std::uint32_t>(width));
    PutU32(bytes.data() + 22, static_cast<std::uint32_t>(stored.topDown ? -rows : rows));
    PutU32(bytes.data() + 34, static_cast<std::uint32_t>(stride * rows));
    // The rows shown lie side by side in the file, from the last shown for a bottom-up one.
    const long long firstStored = stored.topDown ? part.y() : stored.height - part.y() - rows;
    for (int k = 0; k < rows; ++k) {
        if (cancel && k % 64 == 0 && cancel->load(std::memory_order_relaxed)) throw Abandoned{};
        const long long at =
            static_cast<long long>(offset) + (firstStored + k) * stored.stride + skip;
        if (!ReadAt(fd, bytes.data() + offset + k * stride, used, at)) return {};
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image = ReadBitmap(buffer, reuse);
    if (image.isNull() || first == part.x()) return image;
    return image.copy(part.x() - first, 0, part.width(), rows);
}

Decoded DecodeWithQt(const OpenedFile& file, DecodeRequest& request) {
    CancellableFile device(request.cancel);
    if (!device.open(file.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw Error(kFileNotFound);
    }
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (device.Cancelled()) throw Abandoned{};
    if (!IsAllowedFormat(format)) throw Error(kNotAPicture);
    const QSize stored = reader.size();
    if (!ClaimFitsTheBytes(file.Descriptor(), file.Stamp().size, format, stored)) {
        throw Error(kNotAPicture);
    }
    if (stored.isValid() &&
        static_cast<long long>(stored.width()) * stored.height() > kMaxPicturePixels) {
        throw Error(kOutOfMemory);
    }
    // A view smaller than an uncompressed BMP reads only the rows and columns it shows.
    if (format == "bmp" && !request.view.isEmpty()) {
        if (const auto bitmap = UncompressedBitmap(file.Descriptor(), file.Stamp().size)) {
            const QSize natural(bitmap->width, bitmap->height);
            const QRect part = CentredVisiblePart(natural, request.view, 2);
            if (part != QRect(QPoint(0, 0), natural)) {
                if (request.admit) {
                    request.admit(static_cast<long long>(part.width()) * part.height() * 4);
                }
                QImage image =
                    ReadBitmapPart(file.Descriptor(), *bitmap, part, request.reuse, request.cancel);
                if (image.isNull()) throw Error(kNotAPicture);
                PadColourTable(image);
                Decoded result;
                result.naturalWidth = natural.width();
                result.naturalHeight = natural.height();
                result.pixels = std::move(image);
                result.area = part;
                return result;
            }
        }
    }
    if (stored.isValid() && request.admit) {
        request.admit(static_cast<long long>(stored.width()) * stored.height() * 4);
    }
    QImage image;
    if (format == "bmp") {
        image = ReadBitmap(device, request.reuse);
    } else if (!reader.read(&image)) {
        image = QImage();
    }
    if (device.Cancelled()) throw Abandoned{};
    if (image.isNull()) throw Error(kNotAPicture);
    PadColourTable(image);

    Decoded result;
    // The pixels are the natural size (an icon's directory may say otherwise).
    result.naturalWidth = image.width();
    result.naturalHeight = image.height();
    QRect area = image.rect();
    if (!request.view.isEmpty()) {
        area = CentredVisiblePart(image.size(), request.view, 2);
        if (area != image.rect()) image = image.copy(area);
    }
    result.pixels = std::move(image);
    result.area = area;
    return result;
}

}  // namespace

void LimitQtImageAllocation() { QImageReader::setAllocationLimit(kAllocationLimitMb); }

QImage ReuseOrMake(QImage& reuse, const QSize& size, QImage::Format format) {
    QImage image;
    if (reuse.size() == size && reuse.format() == format && reuse.isDetached()) {
        image = std::move(reuse);
    } else {
        image = QImage(size, format);
    }
    reuse = QImage();
    return image;
}

void PadColourTable(QImage& image) {
    const int entries =
        image.format() == QImage::Format_Indexed8                                             ? 256
        : (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) ? 2
                                                                                              : 0;
    if (entries == 0 || image.colorCount() >= entries) return;
    QList<QRgb> table = image.colorTable();
    const QRgb last = table.isEmpty() ? qRgb(0, 0, 0) : table.back();
    table.resize(entries, last);
    image.setColorTable(table);
}

Decoded DecodeFile(const std::filesystem::path& hostPath, DecodeRequest request) {
    const OpenedFile file(hostPath);
    if (request.opened) *request.opened = file.Stamp();
    unsigned char head[2] = {};
    ssize_t got = 0;
    do {
        got = ::pread(file.Descriptor(), head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) FailWithTheMedium(errno, hostPath);
    Decoded result = LooksLikeJpeg(head, got > 0 ? static_cast<size_t>(got) : 0)
                         ? DecodeJpeg(file.Descriptor(), request)
                         : DecodeWithQt(file, request);
    return result;
}

Decoded DecodeFile(const std::filesystem::path& hostPath, int coverSide) {
    DecodeRequest request;
    request.coverSide = coverSide;
    return DecodeFile(hostPath, std::move(request));
}

}  // namespace toolkit::detail
