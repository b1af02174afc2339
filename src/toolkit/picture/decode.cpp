#include "decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>

#include "claims.h"
#include "jpeg_decode.h"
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
QImage ReadBitmap(QFile& device, QImage& reuse) {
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
    if (stored.isValid()) {
        if (static_cast<long long>(stored.width()) * stored.height() > kMaxPicturePixels) {
            throw Error(kOutOfMemory);
        }
        if (request.admit)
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
    result.stamp = file.Stamp();
    return result;
}

Decoded DecodeFile(const std::filesystem::path& hostPath, int coverSide) {
    DecodeRequest request;
    request.coverSide = coverSide;
    return DecodeFile(hostPath, std::move(request));
}

}  // namespace toolkit::detail
