#include "picture/internal/stretch.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace toolkit::detail {

namespace {

// Weights are fixed point: a whole source pixel weighs kUnit. Boundaries are rounded to a
// 4096th of a pixel, so neighbouring destination pixels share them exactly and a plain colour
// stays exactly itself; against the exact average that moves a result by far less than a level.
constexpr int kUnitBits = 12;
constexpr std::int64_t kUnit = std::int64_t{1} << kUnitBits;

// For each destination pixel along one axis, the source pixels that feed it: `count` pixels
// from `first`, the first weighing `head`, the last `tail`, those between kUnit each.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::uint32_t> head;
    std::vector<std::uint32_t> tail;
    std::vector<std::uint64_t> total;  // the sum of the weights
    int lowest = 0;                    // smallest source index used
    int highest = 0;                   // largest source index used
    int widestCount = 0;               // the most source pixels one destination pixel takes
};

// Destination pixels [visibleFirst, visibleEnd) of dstLength pixels that together cover the
// source span [start, start + length) of an axis sourceSize pixels long.
Taps AxisTaps(double start, double length, int sourceSize, int dstLength, int visibleFirst,
              int visibleEnd) {
    Taps taps;
    const double scale = length / dstLength;
    const bool shrinks = dstLength < length;
    const auto fixed = [sourceSize](double at) {
        return std::llround(std::clamp(at, 0.0, static_cast<double>(sourceSize)) * kUnit);
    };
    taps.lowest = sourceSize - 1;
    for (int j = visibleFirst; j < visibleEnd; ++j) {
        const std::int64_t a = fixed(start + j * scale);
        const std::int64_t b = fixed(start + (j + 1) * scale);
        int first = 0;
        int count = 1;
        std::uint32_t head = kUnit;
        std::uint32_t tail = kUnit;
        std::uint64_t total = kUnit;
        if (shrinks && b > a) {
            first = static_cast<int>(a >> kUnitBits);
            const int end = std::min(sourceSize, static_cast<int>((b + kUnit - 1) >> kUnitBits));
            count = end - first;
            head = static_cast<std::uint32_t>(std::min<std::int64_t>(b, (first + 1) * kUnit) - a);
            tail = static_cast<std::uint32_t>(b - (end - 1) * kUnit);
            if (count == 1) tail = head;
            total = static_cast<std::uint64_t>(b - a);
        } else {
            const double centre = start + (j + 0.5) * scale;
            first = std::clamp(static_cast<int>(std::floor(centre)), 0, sourceSize - 1);
        }
        taps.first.push_back(first);
        taps.count.push_back(count);
        taps.head.push_back(head);
        taps.tail.push_back(tail);
        taps.total.push_back(total);
        taps.lowest = std::min(taps.lowest, first);
        taps.highest = std::max(taps.highest, first + count - 1);
        taps.widestCount = std::max(taps.widestCount, count);
    }
    return taps;
}

// Premultiplied ARGB of pixels [x0, x1) of row y, straight from the image where it holds them.
class RowReader {
  public:
    RowReader(const QImage& src, int x0, int x1) : src_(src), x0_(x0), x1_(x1) {
        if (src.format() == QImage::Format_Indexed8) {
            // Indexes past a short table take its last colour, as the decoder gives them.
            const QList<QRgb> table = src.colorTable();
            const QRgb last = table.isEmpty() ? qRgb(0, 0, 0) : table.back();
            palette_.assign(256, qPremultiply(last));
            for (qsizetype i = 0; i < std::min<qsizetype>(256, table.size()); ++i) {
                palette_[i] = qPremultiply(table[i]);
            }
        }
        line_.resize(static_cast<size_t>(std::max(0, x1 - x0)));
    }

    const QRgb* Read(int y) {
        const int n = x1_ - x0_;
        const uchar* line = src_.constScanLine(y);
        QRgb* out = line_.data();
        switch (src_.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32_Premultiplied:
                return reinterpret_cast<const QRgb*>(line) + x0_;
            case QImage::Format_ARGB32: {
                const QRgb* in = reinterpret_cast<const QRgb*>(line) + x0_;
                for (int i = 0; i < n; ++i) out[i] = qPremultiply(in[i]);
                break;
            }
            case QImage::Format_Indexed8:
                for (int i = 0; i < n; ++i) out[i] = palette_[line[x0_ + i]];
                break;
            case QImage::Format_Grayscale8:
                for (int i = 0; i < n; ++i) {
                    const int g = line[x0_ + i];
                    out[i] = qRgb(g, g, g);
                }
                break;
            default: {
                // Rare formats (1-bit, 16-bit, 24-bit): one row at a time, never the whole image.
                const QImage row =
                    src_.copy(x0_, y, n, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                std::copy_n(reinterpret_cast<const QRgb*>(row.constScanLine(0)), n, out);
                break;
            }
        }
        return out;
    }

  private:
    const QImage& src_;
    const int x0_;
    const int x1_;
    std::vector<QRgb> palette_;
    std::vector<QRgb> line_;
};

// A pixel's four channels spread over the four 16-bit lanes of a 64-bit word: up to 257 of
// them add up without one lane spilling into the next.
inline std::uint64_t Spread(QRgb p) {
    return (static_cast<std::uint64_t>(p & 0xFF00FF00u) << 24) | (p & 0x00FF00FFu);
}
constexpr int kSpreadRun = 257;

struct Channels {
    std::uint64_t a = 0, r = 0, g = 0, b = 0;
    void Add(QRgb p, std::uint64_t w) {
        a += w * qAlpha(p);
        r += w * qRed(p);
        g += w * qGreen(p);
        b += w * qBlue(p);
    }
    void AddSpread(std::uint64_t s, std::uint64_t w) {
        a += w * ((s >> 48) & 0xFFFF);
        g += w * ((s >> 32) & 0xFFFF);
        r += w * ((s >> 16) & 0xFFFF);
        b += w * (s & 0xFFFF);
    }
};

// One source row reduced across: the weighted sums of each destination column.
void ReduceAcross(const QRgb* in, const Taps& cols, std::vector<Channels>& out) {
    for (size_t c = 0; c < out.size(); ++c) {
        const QRgb* p = in + (cols.first[c] - cols.lowest);
        const int n = cols.count[c];
        Channels sum;
        sum.Add(p[0], cols.head[c]);
        if (n > 1) {
            sum.Add(p[n - 1], cols.tail[c]);
            // The pixels between weigh a whole pixel each: plain additions, lanes at a time.
            for (int k = 1; k < n - 1;) {
                const int end = std::min(n - 1, k + kSpreadRun);
                std::uint64_t lanes = 0;
                for (; k < end; ++k) lanes += Spread(p[k]);
                sum.AddSpread(lanes, kUnit);
            }
        }
        out[c] = sum;
    }
}

}  // namespace

Stretched StretchPixels(const QSize& dstSize, const QRect& dstRect, const QImage& src,
                        const QRectF& srcRect) {
    if (dstSize.isEmpty() || src.isNull() || dstRect.isEmpty() || !(srcRect.width() > 0) ||
        !(srcRect.height() > 0)) {
        return {};
    }
    const QRect visible = dstRect.intersected(QRect(QPoint(0, 0), dstSize));
    if (visible.isEmpty()) return {};
    const Taps cols =
        AxisTaps(srcRect.x(), srcRect.width(), src.width(), dstRect.width(),
                 visible.left() - dstRect.left(), visible.right() + 1 - dstRect.left());
    const Taps rows = AxisTaps(srcRect.y(), srcRect.height(), src.height(), dstRect.height(),
                               visible.top() - dstRect.top(), visible.bottom() + 1 - dstRect.top());
    const int outWidth = visible.width();
    RowReader reader(src, cols.lowest, cols.highest + 1);

    // Source rows, each already reduced across, for the destination rows that share them.
    const int ringSize = rows.widestCount;
    std::vector<std::vector<Channels>> across(ringSize, std::vector<Channels>(outWidth));
    std::vector<int> slotRow(ringSize, -1);
    auto acrossRow = [&](int y) -> const std::vector<Channels>& {
        const int slot = y % ringSize;
        if (slotRow[slot] != y) {
            ReduceAcross(reader.Read(y), cols, across[slot]);
            slotRow[slot] = y;
        }
        return across[slot];
    };

    QImage result(outWidth, visible.height(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) return {};
    if (cols.widestCount == 1 && rows.widestCount == 1) {
        // Enlarged (or kept) both ways: each pixel is one source pixel, as the sums would say.
        for (int r = 0; r < visible.height(); ++r) {
            const QRgb* in = reader.Read(rows.first[r]);
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(r));
            for (int c = 0; c < outWidth; ++c) out[c] = in[cols.first[c] - cols.lowest];
        }
        return {result, visible.topLeft()};
    }
    std::vector<Channels> sum(outWidth);
    for (int r = 0; r < visible.height(); ++r) {
        std::fill(sum.begin(), sum.end(), Channels{});
        const int n = rows.count[r];
        for (int k = 0; k < n; ++k) {
            const std::uint64_t w = k == 0 ? rows.head[r] : k == n - 1 ? rows.tail[r] : kUnit;
            const std::vector<Channels>& in = acrossRow(rows.first[r] + k);
            for (int c = 0; c < outWidth; ++c) {
                sum[c].a += w * in[c].a;
                sum[c].r += w * in[c].r;
                sum[c].g += w * in[c].g;
                sum[c].b += w * in[c].b;
            }
        }
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(r));
        for (int c = 0; c < outWidth; ++c) {
            // One division a pixel, not four: a 64-bit one costs as much as the rest of it.
            const double per = 1.0 / static_cast<double>(cols.total[c] * rows.total[r]);
            auto level = [per](std::uint64_t v, int most) {
                return std::min(static_cast<int>(std::floor(static_cast<double>(v) * per + 0.5)),
                                most);
            };
            const int a = level(sum[c].a, 255);
            out[c] = qRgba(level(sum[c].r, a), level(sum[c].g, a), level(sum[c].b, a), a);
        }
    }
    return {result, visible.topLeft()};
}

void DrawStretched(QImage& dst, const Stretched& stretched) {
    if (dst.isNull() || stretched.pixels.isNull()) return;
    // Transparent parts (icons, GIFs) show what the destination holds, its back colour.
    QPainter painter(&dst);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(stretched.at, stretched.pixels);
}

void StretchImage(QImage& dst, const QRect& dstRect, const QImage& src, const QRectF& srcRect) {
    if (dst.isNull()) return;
    DrawStretched(dst, StretchPixels(dst.size(), dstRect, src, srcRect));
}

}  // namespace toolkit::detail
