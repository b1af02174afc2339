#include "toolkit/decode.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolkit/error.h"

namespace toolkit::detail {

namespace {

// Qt's reader refuses images above this many MiB; the largest picture we open needs this much.
constexpr int kAllocationLimitMb = static_cast<int>((kMaxPicturePixels * 4) >> 20);

const char* const kNotFound = "ファイルが見つかりません。";
const char* const kBadPicture = "ファイル形式が正しくありません。";
const char* const kTooLarge = "メモリが不足しています。";

bool IsAllowedFormat(const QByteArray& format) {
    return format == "bmp" || format == "gif" || format == "jpeg" || format == "jpg" ||
           format == "ico" || format == "cur";
}

// Qt's JPEG reader turns a requested size into libjpeg's scale M/8 by this rule, and rescales
// the result again whenever it differs from the request.
int QtJpegScaleNum(const QSize& stored, const QSize& request) {
    const double f = std::min(static_cast<double>(stored.width()) / request.width(),
                              static_cast<double>(stored.height()) / request.height());
    return std::clamp(static_cast<int>(std::ceil(8 / f)), 1, 8);
}

// The size to ask of Qt so that libjpeg decodes at the smallest M/8 whose longer side covers
// coverSide; invalid when only the full size does. libjpeg's result is side * M / 8 rounded
// up. Where that divides evenly, asking for it lands on M and nothing is rescaled; where it
// does not, no request can (Qt would take M + 1), so ask for the sides rounded down: Qt keeps
// M and trims less than a pixel.
QSize ReducedJpegSize(const QSize& stored, int coverSide) {
    for (int m = 1; m < 8; ++m) {
        const QSize request(stored.width() * m / 8, stored.height() * m / 8);
        if (request.isEmpty() || std::max(request.width(), request.height()) < coverSide) {
            continue;
        }
        if (QtJpegScaleNum(stored, request) == m) {
            return request;
        }
    }
    return {};
}

}  // namespace

Decoded DecodeFile(const std::filesystem::path& hostPath, int coverSide) {
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    // By the name's bytes: QFile would take the name as UTF-8, and some names are not.
    const int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (descriptor < 0 ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0) ::close(descriptor);
        throw Error(kNotFound);
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (!IsAllowedFormat(format)) {
        throw Error(kBadPicture);
    }
    const QSize stored = reader.size();
    if (stored.isValid() &&
        static_cast<long long>(stored.width()) * stored.height() > kMaxPicturePixels) {
        throw Error(kTooLarge);
    }
    QSize reduced;
    if (coverSide > 0 && stored.isValid() && (format == "jpeg" || format == "jpg")) {
        reduced = ReducedJpegSize(stored, coverSide);
        if (reduced.isValid()) {
            reader.setScaledSize(reduced);  // in stored orientation, like size()
        }
    }
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw Error(kBadPicture);
    }
    Decoded result;
    if (reduced.isValid()) {
        result.naturalWidth = turned ? stored.height() : stored.width();
        result.naturalHeight = turned ? stored.width() : stored.height();
    } else {
        // Decoded whole, the pixels are the natural size (an icon's directory may say otherwise).
        result.naturalWidth = image.width();
        result.naturalHeight = image.height();
    }
    result.pixels = std::move(image);
    return result;
}

namespace {

// For each destination pixel along one axis, the source pixels that feed it and their weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;  // of the pixel's first weight in weights
    std::vector<float> weights;
    int lowest = 0;       // smallest source index used
    int highest = 0;      // largest source index used
    int widestCount = 0;  // the most source pixels one destination pixel takes
};

// Destination pixels [visibleFirst, visibleEnd) of dstLength pixels that together cover the
// source span [start, start + length) of an axis sourceSize pixels long.
Taps AxisTaps(double start, double length, int sourceSize, int dstLength, int visibleFirst,
              int visibleEnd) {
    Taps taps;
    const double scale = length / dstLength;
    const bool shrinks = dstLength < length;
    taps.lowest = sourceSize - 1;
    for (int j = visibleFirst; j < visibleEnd; ++j) {
        taps.first.push_back(0);
        taps.count.push_back(0);
        taps.offset.push_back(static_cast<int>(taps.weights.size()));
        int& first = taps.first.back();
        int& count = taps.count.back();
        const double a = std::clamp(start + j * scale, 0.0, static_cast<double>(sourceSize));
        const double b = std::clamp(start + (j + 1) * scale, 0.0, static_cast<double>(sourceSize));
        if (shrinks && b > a) {
            first = static_cast<int>(std::floor(a));
            const int end = std::min(sourceSize, static_cast<int>(std::ceil(b)));
            for (int i = first; i < end; ++i) {
                const double w = std::min(b, i + 1.0) - std::max(a, static_cast<double>(i));
                taps.weights.push_back(static_cast<float>(w / (b - a)));
            }
            count = end - first;
        } else {
            const double centre = start + (j + 0.5) * scale;
            first = std::clamp(static_cast<int>(std::floor(centre)), 0, sourceSize - 1);
            count = 1;
            taps.weights.push_back(1.0f);
        }
        taps.lowest = std::min(taps.lowest, first);
        taps.highest = std::max(taps.highest, first + count - 1);
        taps.widestCount = std::max(taps.widestCount, count);
    }
    return taps;
}

// Premultiplied ARGB of pixels [x0, x1) of row y.
class RowReader {
  public:
    explicit RowReader(const QImage& src) : src_(src) {
        if (src.format() == QImage::Format_Indexed8) {
            palette_.assign(256, qRgb(0, 0, 0));
            const auto table = src.colorTable();
            for (int i = 0; i < std::min<int>(256, table.size()); ++i) {
                palette_[i] = qPremultiply(table[i]);
            }
        }
    }

    void Read(int y, int x0, int x1, QRgb* out) const {
        const int n = x1 - x0;
        const uchar* line = src_.constScanLine(y);
        switch (src_.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32_Premultiplied:
                std::memcpy(out, reinterpret_cast<const QRgb*>(line) + x0, n * sizeof(QRgb));
                break;
            case QImage::Format_ARGB32: {
                const QRgb* in = reinterpret_cast<const QRgb*>(line) + x0;
                for (int i = 0; i < n; ++i) out[i] = qPremultiply(in[i]);
                break;
            }
            case QImage::Format_Indexed8:
                for (int i = 0; i < n; ++i) out[i] = palette_[line[x0 + i]];
                break;
            case QImage::Format_Grayscale8:
                for (int i = 0; i < n; ++i) {
                    const int g = line[x0 + i];
                    out[i] = qRgb(g, g, g);
                }
                break;
            default: {
                // Rare formats (1-bit, 16-bit, 24-bit): one row at a time, never the whole image.
                const QImage row =
                    src_.copy(x0, y, n, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                std::memcpy(out, row.constScanLine(0), n * sizeof(QRgb));
                break;
            }
        }
    }

  private:
    const QImage& src_;
    std::vector<QRgb> palette_;
};

}  // namespace

void StretchImage(QImage& dst, const QRect& dstRect, const QImage& src, const QRectF& srcRect) {
    if (dst.isNull() || src.isNull() || dstRect.isEmpty() || !(srcRect.width() > 0) ||
        !(srcRect.height() > 0)) {
        return;
    }
    const QRect visible = dstRect.intersected(dst.rect());
    if (visible.isEmpty()) {
        return;
    }
    const Taps cols =
        AxisTaps(srcRect.x(), srcRect.width(), src.width(), dstRect.width(),
                 visible.left() - dstRect.left(), visible.right() + 1 - dstRect.left());
    const Taps rows = AxisTaps(srcRect.y(), srcRect.height(), src.height(), dstRect.height(),
                               visible.top() - dstRect.top(), visible.bottom() + 1 - dstRect.top());
    const int outWidth = visible.width();
    const RowReader reader(src);
    std::vector<QRgb> line(static_cast<size_t>(cols.highest - cols.lowest + 1));

    // Source rows, each already reduced across, for the destination rows that share them.
    const int ringSize = rows.widestCount;
    std::vector<std::vector<float>> across(ringSize, std::vector<float>(outWidth * 4));
    std::vector<int> slotRow(ringSize, -1);
    auto reduceRow = [&](int y, std::vector<float>& out) {
        reader.Read(y, cols.lowest, cols.highest + 1, line.data());
        for (int c = 0; c < outWidth; ++c) {
            const QRgb* in = line.data() + (cols.first[c] - cols.lowest);
            const float* w = cols.weights.data() + cols.offset[c];
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < cols.count[c]; ++k) {
                const QRgb p = in[k];
                a += w[k] * qAlpha(p);
                r += w[k] * qRed(p);
                g += w[k] * qGreen(p);
                b += w[k] * qBlue(p);
            }
            float* o = out.data() + c * 4;
            o[0] = a;
            o[1] = r;
            o[2] = g;
            o[3] = b;
        }
    };

    QImage result(outWidth, visible.height(), QImage::Format_ARGB32_Premultiplied);
    std::vector<float> sum(outWidth * 4);
    for (int r = 0; r < visible.height(); ++r) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* w = rows.weights.data() + rows.offset[r];
        for (int k = 0; k < rows.count[r]; ++k) {
            const int y = rows.first[r] + k;
            const int slot = y % ringSize;
            if (slotRow[slot] != y) {
                reduceRow(y, across[slot]);
                slotRow[slot] = y;
            }
            const float* in = across[slot].data();
            for (int i = 0; i < outWidth * 4; ++i) sum[i] += w[k] * in[i];
        }
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(r));
        for (int c = 0; c < outWidth; ++c) {
            const float* s = sum.data() + c * 4;
            const int a = std::clamp(static_cast<int>(s[0] + 0.5f), 0, 255);
            auto channel = [a](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, a); };
            out[c] = qRgba(channel(s[1]), channel(s[2]), channel(s[3]), a);
        }
    }

    // Transparent parts (icons, GIFs) show what the destination holds, its back colour.
    QPainter painter(&dst);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(visible.topLeft(), result);
}

}  // namespace toolkit::detail
