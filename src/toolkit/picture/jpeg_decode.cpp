#include "jpeg_decode.h"

#include <jpeglib.h>
#include <unistd.h>

#include <QTransform>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "toolkit/host/error.h"

namespace toolkit::detail {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the step that called into the library. Those steps hold no object that the jump could skip.
struct ErrorManager : jpeg_error_mgr {
    std::jmp_buf jump;
};

// Reads the file in large pieces; a file that ends early ends as if its end marker were there,
// so that libjpeg warns, fills the missing rows grey and gives a whole picture.
struct FileSource : jpeg_source_mgr {
    int fd = -1;
    JOCTET buffer[64 * 1024];
};

extern "C" {
static void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(static_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
static void OnJpegMessage(j_common_ptr) {}  // warnings say nothing a user could act on
static void InitSource(j_decompress_ptr) {}
static void TermSource(j_decompress_ptr) {}
static boolean FillInput(j_decompress_ptr cinfo) {
    auto* source = static_cast<FileSource*>(cinfo->src);
    ssize_t got = 0;
    do {
        got = ::read(source->fd, source->buffer, sizeof source->buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->next_input_byte = source->buffer;
    source->bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}
static void SkipInput(j_decompress_ptr cinfo, long count) {
    auto* source = static_cast<FileSource*>(cinfo->src);
    if (count <= 0) return;
    if (static_cast<size_t>(count) <= source->bytes_in_buffer) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<size_t>(count);
        return;
    }
    // Past the end the next read finds nothing, which reads as the end marker.
    ::lseek(source->fd, count - static_cast<long>(source->bytes_in_buffer), SEEK_CUR);
    source->bytes_in_buffer = 0;
}
}

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    FileSource source{};
    bool created = false;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Runs a step of libjpeg calls; false when the library failed in it.
template <class Step>
bool Guarded(Session& session, Step&& step) {
    if (setjmp(session.errors.jump)) return false;
    step();
    return true;
}

bool ReadHeader(Session& s, int fd) {
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = OnJpegError;
    s.errors.output_message = OnJpegMessage;
    s.source.fd = fd;
    s.source.init_source = InitSource;
    s.source.fill_input_buffer = FillInput;
    s.source.skip_input_data = SkipInput;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = TermSource;
    int header = JPEG_SUSPENDED;
    const bool read = Guarded(s, [&] {
        jpeg_create_decompress(&s.cinfo);
        s.created = true;
        s.cinfo.src = &s.source;
        jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);  // EXIF
        header = jpeg_read_header(&s.cinfo, TRUE);
    });
    return read && header == JPEG_HEADER_OK;
}

// The orientation tag of the EXIF data in the first APP1 segment: 1 to 8, or 0 for none.
int ExifOrientation(jpeg_saved_marker_ptr marker) {
    while (marker && marker->marker != JPEG_APP0 + 1) marker = marker->next;
    if (!marker || marker->data_length < 14 || std::memcmp(marker->data, "Exif\0\0", 6) != 0) {
        return 0;
    }
    const unsigned char* tiff = marker->data + 6;
    const size_t size = marker->data_length - 6;
    bool big = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        big = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 0;
    }
    auto u16 = [&](size_t at) -> unsigned {
        return big ? (tiff[at] << 8) | tiff[at + 1] : tiff[at] | (tiff[at + 1] << 8);
    };
    auto u32 = [&](size_t at) -> size_t {
        return big ? (size_t{u16(at)} << 16) | u16(at + 2) : u16(at) | (size_t{u16(at + 2)} << 16);
    };
    if (u16(2) != 0x2A) return 0;
    // The directories of tags, each after the one before; a chain that turns back is broken.
    size_t directory = u32(4);
    for (size_t previous = 7; directory > previous && directory + 2 <= size;) {
        const unsigned entries = u16(directory);
        for (unsigned i = 0; i < entries; ++i) {
            const size_t entry = directory + 2 + 12 * size_t{i};
            if (entry + 12 > size) return 0;
            if (u16(entry) != 0x0112) continue;
            const unsigned value = u16(entry + 8);
            // A SHORT, one of it, 1 to 8; anything else says nothing.
            if (u16(entry + 2) != 3 || u32(entry + 4) != 1 || value < 1 || value > 8) return 0;
            return static_cast<int>(value);
        }
        const size_t next = directory + 2 + 12 * size_t{entries};
        if (next + 4 > size) return 0;
        previous = directory;
        directory = u32(next);
    }
    return 0;
}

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

QImage Upright(QImage image, int turn) {
    if (turn & (kMirror | kFlip)) image = std::move(image).mirrored(turn & kMirror, turn & kFlip);
    if (turn & kQuarter) image = image.transformed(QTransform().rotate(90));
    return image;
}

// What the decode will hold at its largest: the pixels, the rows libjpeg works on and, for a
// progressive file, its coefficients for the whole picture.
long long WorkingBytes(const jpeg_decompress_struct& c, const QRect& crop, int bytesPerPixel) {
    long long bytes = static_cast<long long>(crop.width()) * crop.height() * bytesPerPixel;
    bytes += static_cast<long long>(c.output_width) * 4 * 2 * c.max_v_samp_factor * DCTSIZE;
    if (c.progressive_mode || c.buffered_image) {
        for (int i = 0; i < c.num_components; ++i) {
            bytes += static_cast<long long>(c.comp_info[i].width_in_blocks) *
                     c.comp_info[i].height_in_blocks * static_cast<long long>(sizeof(JBLOCK));
        }
    }
    return bytes;
}

bool Cancelled(const DecodeRequest& request) {
    return request.cancel && request.cancel->load(std::memory_order_relaxed);
}

}  // namespace

bool LooksLikeJpeg(const unsigned char* head, std::size_t length) {
    return length >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

int TurnOfOrientation(int orientation) {
    switch (orientation) {
        case 2:
            return kMirror;
        case 3:
            return kMirror | kFlip;
        case 4:
            return kFlip;
        case 5:
            return kFlip | kQuarter;
        case 6:
            return kQuarter;
        case 7:
            return kMirror | kQuarter;
        case 8:
            return kMirror | kFlip | kQuarter;
        default:
            return 0;
    }
}

QRectF StoredToUpright(const QRectF& rect, const QSizeF& stored, int turn) {
    QRectF r = rect;
    if (turn & kMirror) r.moveLeft(stored.width() - r.x() - r.width());
    if (turn & kFlip) r.moveTop(stored.height() - r.y() - r.height());
    if (turn & kQuarter)
        r = QRectF(stored.height() - r.y() - r.height(), r.x(), r.height(), r.width());
    return r;
}

QRect UprightToStored(const QRect& rect, const QSize& stored, int turn) {
    QRect r = rect;
    if (turn & kQuarter)
        r = QRect(r.y(), stored.height() - r.x() - r.width(), r.height(), r.width());
    if (turn & kMirror) r.moveLeft(stored.width() - r.x() - r.width());
    if (turn & kFlip) r.moveTop(stored.height() - r.y() - r.height());
    return r;
}

Decoded DecodeJpeg(int fd, DecodeRequest& request) {
    // On the heap: the input buffer is large for a worker thread's stack.
    const auto session = std::make_unique<Session>();
    Session& s = *session;
    jpeg_decompress_struct& c = s.cinfo;
    if (!ReadHeader(s, fd)) throw Error(kNotAPicture);
    const int width = static_cast<int>(c.image_width);
    const int height = static_cast<int>(c.image_height);
    if (static_cast<long long>(width) * height > kMaxPicturePixels) throw Error(kOutOfMemory);
    const int turn = TurnOfOrientation(ExifOrientation(c.marker_list));
    const QSize natural = (turn & kQuarter) ? QSize(height, width) : QSize(width, height);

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
    const int scale = request.coverSide > 0 ? ScaleCovering(width, height, request.coverSide) : 8;
    c.scale_num = static_cast<unsigned>(scale);
    c.scale_denom = 8;
    if (!Guarded(s, [&] { jpeg_calc_output_dimensions(&c); })) throw Error(kNotAPicture);

    // Only what the view shows: the crop is in stored pixels, before the turn.
    QRect crop(0, 0, static_cast<int>(c.output_width), static_cast<int>(c.output_height));
    if (scale == 8 && !request.view.isEmpty()) {
        const QRect shown = CentredVisiblePart(natural, request.view, 2);
        crop = UprightToStored(shown, QSize(width, height), turn).intersected(crop);
    }
    const bool grey = c.out_color_space == JCS_GRAYSCALE;
    const QImage::Format format = grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    if (request.admit) request.admit(WorkingBytes(c, crop, grey ? 1 : 4));

    QImage image = ReuseOrMake(request.reuse, crop.size(), format);
    if (image.isNull()) throw Error(kOutOfMemory);

    bool stopped = false;
    bool shortOfRows = false;
    const bool decoded = Guarded(s, [&] {
        jpeg_start_decompress(&c);
        // A pixel more on each side of the crop where there is one: libjpeg smooths the colour
        // of the outermost pixels it decodes against nothing, and those are not kept.
        const QRect decode = crop.adjusted(-1, -1, 1, 1)
                                 .intersected(QRect(0, 0, static_cast<int>(c.output_width),
                                                    static_cast<int>(c.output_height)));
        JDIMENSION first = static_cast<JDIMENSION>(decode.x());
        JDIMENSION across = static_cast<JDIMENSION>(decode.width());
        if (across < c.output_width) jpeg_crop_scanline(&c, &first, &across);
        if (decode.y() > 0) jpeg_skip_scanlines(&c, static_cast<JDIMENSION>(decode.y()));
        // Straight into the picture's rows when it is decoded whole and needs no converting.
        const bool direct = decode == crop && first == static_cast<JDIMENSION>(crop.x()) &&
                            across == static_cast<JDIMENSION>(crop.width()) &&
                            c.out_color_space != JCS_CMYK;
        JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                                c.output_width * c.output_components, 1);
        const int skip = (crop.x() - static_cast<int>(first)) * c.output_components;
        for (int y = decode.y(); y <= decode.bottom();) {
            if (Cancelled(request)) {
                stopped = true;
                return;
            }
            const int kept = y - crop.y();
            if (direct) {
                JSAMPROW rows[8];
                const int want = std::min(8, crop.height() - kept);
                for (int k = 0; k < want; ++k) rows[k] = image.scanLine(kept + k);
                const JDIMENSION got = jpeg_read_scanlines(&c, rows, static_cast<JDIMENSION>(want));
                if (got == 0) {
                    shortOfRows = true;
                    return;
                }
                y += static_cast<int>(got);
                continue;
            }
            if (jpeg_read_scanlines(&c, row, 1) != 1) {
                shortOfRows = true;
                return;
            }
            ++y;
            if (kept < 0 || kept >= crop.height()) continue;
            const JSAMPLE* in = row[0] + skip;
            uchar* out = image.scanLine(kept);
            if (c.out_color_space == JCS_CMYK) {
                // Adobe's inverted CMYK, as Qt's own reader has always shown it.
                auto* rgb = reinterpret_cast<QRgb*>(out);
                for (int x = 0; x < crop.width(); ++x, in += 4) {
                    const int k = in[3];
                    rgb[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
                }
            } else {
                std::memcpy(out, in, static_cast<size_t>(crop.width()) * c.output_components);
            }
        }
    });
    if (stopped) throw Abandoned{};
    // Rows left unwritten would show whatever the memory held.
    if (!decoded || shortOfRows) throw Error(kNotAPicture);

    Decoded result;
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
