#include "picture/internal/jpeg_decode.h"

#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "picture/internal/exif.h"
#include "picture/internal/jpeg_scans.h"
#include "picture/internal/jpeg_session.h"
#include "toolkit/host/error.h"

namespace toolkit::detail {

namespace {

// What libjpeg may allocate beyond the estimate below: its tables and small buffers.
constexpr long long kLibraryOverhead = 64LL << 20;

// The smallest M of libjpeg's M/8 scales whose longer side still covers `side` pixels.
int ScaleCovering(int width, int height, int side) {
    for (int m = 1; m < 8; ++m) {
        if (std::max(width * static_cast<long long>(m) / 8,
                     height * static_cast<long long>(m) / 8) >= side) {
            return m;
        }
    }
    return 8;
}

// Grey stays grey, CMYK comes as libjpeg gives it and is converted here, the rest as BGRX.
void ChooseOutputSpace(jpeg_decompress_struct& c) {
    switch (c.jpeg_color_space) {
        case JCS_GRAYSCALE:
            c.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            c.out_color_space = JCS_CMYK;
            break;
        default:
            c.out_color_space = JCS_EXT_BGRX;
            break;
    }
}

// What the decode will hold at its largest: the pixels, the rows libjpeg works on and, for a
// progressive file, its coefficients for the whole picture, or as much of them as it keeps.
long long WorkingBytes(const Session& s, const QRect& crop, int bytesPerPixel) {
    const jpeg_decompress_struct& c = s.cinfo;
    long long bytes = static_cast<long long>(crop.width()) * crop.height() * bytesPerPixel;
    bytes += static_cast<long long>(c.output_width) * 4 * 2 * c.max_v_samp_factor * DCTSIZE;
    return bytes + CoefficientBytes(s);
}

// The stored pixels to decode at this scale: all of them, or at full scale and for a view
// only the part it shows (the crop is in stored pixels, before the turn).
QRect StoredCrop(const jpeg_decompress_struct& c, int scale, const QSize& natural, int turn,
                 const QSize& view) {
    QRect crop(0, 0, static_cast<int>(c.output_width), static_cast<int>(c.output_height));
    if (scale == 8 && !view.isEmpty()) {
        const QRect shown = CentredVisiblePart(natural, view, 2);
        crop = UprightToStored(
                   shown, QSize(static_cast<int>(c.image_width), static_cast<int>(c.image_height)),
                   turn)
                   .intersected(crop);
    }
    return crop;
}

enum class RowsRead { kAll, kStopped, kShort, kFailed };

// What a failed libjpeg call means: a read or a progress report once the decode is no longer
// wanted fails it.
RowsRead Failed(const Session& s) { return Stopped(s) ? RowsRead::kStopped : RowsRead::kFailed; }

// The rows to decode around the crop: more of the picture, where there is some, decoded and not
// kept. libjpeg takes the first blocks it decodes in a row for the picture's left edge, and a
// progressive file whose later scans are missing smooths its blocks against the two beside
// them; so two whole iMCUs on the left. A pixel on the other sides, where it smooths the colour
// of the outermost pixels against nothing.
QRect DecodedAround(const jpeg_decompress_struct& c, const QRect& crop) {
    const int imcu = c.max_h_samp_factor * c.min_DCT_scaled_size;
    return crop.adjusted(-2 * imcu - 1, -1, 1, 1)
        .intersected(
            QRect(0, 0, static_cast<int>(c.output_width), static_cast<int>(c.output_height)));
}

// One row as libjpeg gave it, into the picture's row: CMYK converted, the rest copied.
void CopyRow(const jpeg_decompress_struct& c, const JSAMPLE* in, uchar* out, int width) {
    if (c.out_color_space != JCS_CMYK) {
        std::memcpy(out, in, static_cast<size_t>(width) * c.output_components);
        return;
    }
    // Adobe's inverted CMYK, as Qt's own reader has always shown it.
    auto* rgb = reinterpret_cast<QRgb*>(out);
    for (int x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        rgb[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// Decodes the rows of the crop into the image, of the crop's size. Each libjpeg call is made
// alone under the guard, the loops and the Qt objects outside it.
RowsRead ReadRows(Session& s, const QRect& crop, QImage& image) {
    jpeg_decompress_struct& c = s.cinfo;
    boolean started = FALSE;
    if (!CallLibjpeg(s, [&] { started = jpeg_start_decompress(&c); })) return Failed(s);
    if (!started) return Failed(s);  // the source never suspends
    const QRect decode = DecodedAround(c, crop);
    JDIMENSION first = static_cast<JDIMENSION>(decode.x());
    JDIMENSION across = static_cast<JDIMENSION>(decode.width());
    if (across < c.output_width &&
        !CallLibjpeg(s, [&] { jpeg_crop_scanline(&c, &first, &across); })) {
        return Failed(s);
    }
    // The rows above it in bands of whole iMCU rows, so that a decode no longer wanted stops
    // within one of them.
    const auto band = static_cast<JDIMENSION>(4 * c.max_v_samp_factor * c.min_DCT_scaled_size);
    for (auto left = static_cast<JDIMENSION>(std::max(0, decode.y())); left > 0;) {
        if (Stopped(s)) return RowsRead::kStopped;
        JDIMENSION skipped = 0;
        if (!CallLibjpeg(s, [&] { skipped = jpeg_skip_scanlines(&c, std::min(left, band)); })) {
            return Failed(s);
        }
        if (skipped == 0) break;
        left -= skipped;
    }
    // Straight into the picture's rows when it is decoded whole and needs no converting.
    const bool direct = decode == crop && first == static_cast<JDIMENSION>(crop.x()) &&
                        across == static_cast<JDIMENSION>(crop.width()) &&
                        c.out_color_space != JCS_CMYK;
    JSAMPARRAY row = nullptr;
    if (!direct && !CallLibjpeg(s, [&] {
            row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                         c.output_width * c.output_components, 1);
        })) {
        return Failed(s);
    }
    const int skip = (crop.x() - static_cast<int>(first)) * c.output_components;
    JSAMPROW rows[8];
    for (int y = decode.y(); y <= decode.bottom();) {
        if (Stopped(s)) return RowsRead::kStopped;
        const int kept = y - crop.y();
        const int want = direct ? std::min(8, crop.height() - kept) : 1;
        if (direct) {
            for (int k = 0; k < want; ++k) rows[k] = image.scanLine(kept + k);
        } else {
            rows[0] = row[0];
        }
        JDIMENSION got = 0;
        if (!CallLibjpeg(
                s, [&] { got = jpeg_read_scanlines(&c, rows, static_cast<JDIMENSION>(want)); })) {
            return Failed(s);
        }
        if (got == 0) return RowsRead::kShort;
        y += static_cast<int>(got);
        if (!direct && kept >= 0 && kept < crop.height()) {
            CopyRow(c, row[0] + skip, image.scanLine(kept), crop.width());
        }
    }
    return RowsRead::kAll;
}

}  // namespace

bool LooksLikeJpeg(const unsigned char* head, std::size_t length) {
    return length >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

Decoded DecodeJpeg(int fd, DecodeRequest& request, const JpegSteps* steps) {
    // On the heap: the input buffer is large for a worker thread's stack.
    const auto session = std::make_unique<Session>();
    Session& s = *session;
    jpeg_decompress_struct& c = s.cinfo;
    s.pool = request.coefficients;
    s.stop = request.cancel;
    s.steps = steps;
    if (!ReadHeader(s, fd)) {
        if (Stopped(s)) throw Abandoned{};
        throw Error(kNotAPicture);
    }
    const int width = static_cast<int>(c.image_width);
    const int height = static_cast<int>(c.image_height);
    if (static_cast<long long>(width) * height > kMaxPicturePixels) throw Error(kOutOfMemory);
    const int turn = TurnOfOrientation(ExifOrientation(s.exif.data(), s.exif.size()));
    const QSize natural = (turn & kQuarter) ? QSize(height, width) : QSize(width, height);

    ChooseOutputSpace(c);
    const int scale = request.coverSide > 0 ? ScaleCovering(width, height, request.coverSide) : 8;
    c.scale_num = static_cast<unsigned>(scale);
    c.scale_denom = 8;
    if (!CallLibjpeg(s, [&] { jpeg_calc_output_dimensions(&c); })) throw Error(kNotAPicture);
    const QRect crop = StoredCrop(c, scale, natural, turn, request.view);
    // At 1/8 a progressive file may need much less of itself.
    if (scale == 1 && !(steps && steps->everyScan)) {
        switch (ShortenScans(s)) {
            case ScanWalk::kStopped:
                throw Abandoned{};
            case ScanWalk::kTooMany:
                throw Error(kNotAPicture);
            case ScanWalk::kShortened:
            case ScanWalk::kWhole:
                break;
        }
    }

    const bool grey = c.out_color_space == JCS_GRAYSCALE;
    const long long working = WorkingBytes(s, crop, grey ? 1 : 4);
    if (request.admit) request.admit(working);
    // libjpeg's own allocations stay within what was admitted: a file whose tables ask for
    // more fails rather than taking it.
    c.mem->max_memory_to_use = static_cast<long>(
        std::min<long long>(working + kLibraryOverhead, static_cast<long long>(LONG_MAX)));
    s.coefficientLimit = working + kLibraryOverhead;

    QImage image = ReuseOrMake(request.reuse, crop.size(),
                               grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) throw Error(kOutOfMemory);
    switch (ReadRows(s, crop, image)) {
        case RowsRead::kAll:
            break;
        case RowsRead::kStopped:
            throw Abandoned{};
        case RowsRead::kShort:
        case RowsRead::kFailed:
            // Rows left unwritten would show whatever the memory held.
            throw Error(kNotAPicture);
    }

    Decoded result;
    result.coefficientBytes = static_cast<long long>(s.coefficients.size);
    if (!s.libraryRealize) result.coefficientBytes = CoefficientBytes(s);
    result.pixels = Upright(std::move(image), turn);
    result.naturalWidth = natural.width();
    result.naturalHeight = natural.height();
    const double unit = 8.0 / scale;  // natural pixels a decoded pixel stands for
    result.area = StoredToUpright(
        QRectF(crop.x() * unit, crop.y() * unit, crop.width() * unit, crop.height() * unit),
        QSizeF(width, height), turn);
    return result;
}

}  // namespace toolkit::detail
