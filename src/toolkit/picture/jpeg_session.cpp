#include "picture/internal/jpeg_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

// libjpeg's error codes and the macros that raise them.
#include <jerror.h>

#include "picture/internal/exif.h"

namespace toolkit::detail {

namespace {

extern "C" {
static void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(static_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
static void OnJpegMessage(j_common_ptr) {}  // warnings say nothing a user could act on
static void InitSource(j_decompress_ptr) {}
static void TermSource(j_decompress_ptr) {}
// The next stretch of the parts the source gives, into the buffer; false past the last.
bool FillFromParts(FileSource& source) {
    std::size_t filled = 0;
    while (filled < sizeof source.buffer && source.part < source.parts.size()) {
        const ByteRange& part = source.parts[source.part];
        const auto want = static_cast<std::size_t>(std::min<long long>(
            part.length - source.partDone, static_cast<long long>(sizeof source.buffer - filled)));
        ssize_t got = 0;
        do {
            got = ::pread(source.fd, source.buffer + filled, want, part.offset + source.partDone);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            source.part = source.parts.size();
            break;
        }
        filled += static_cast<std::size_t>(got);
        source.partDone += got;
        if (source.partDone == part.length) {
            ++source.part;
            source.partDone = 0;
        }
    }
    source.next_input_byte = source.buffer;
    source.bytes_in_buffer = filled;
    return filled > 0;
}

// The source never suspends: a decode no longer wanted ends here through the error exit, which
// every caller in libjpeg is ready for, and past the end of the file comes an end marker.
static boolean FillInput(j_decompress_ptr cinfo) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    if (session.steps && session.steps->read) session.steps->read();
    if (Stopped(session)) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    auto* source = static_cast<FileSource*>(cinfo->src);
    if (!source->parts.empty()) {
        if (FillFromParts(*source)) return TRUE;
    } else {
        ssize_t got = 0;
        do {
            got = ::read(source->fd, source->buffer, sizeof source->buffer);
        } while (got < 0 && errno == EINTR);
        if (got > 0) {
            source->position += got;
            source->next_input_byte = source->buffer;
            source->bytes_in_buffer = static_cast<size_t>(got);
            return TRUE;
        }
    }
    source->ended = true;
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    source->next_input_byte = source->buffer;
    source->bytes_in_buffer = 2;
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
    long long beyond = count - static_cast<long long>(source->bytes_in_buffer);
    source->bytes_in_buffer = 0;
    if (source->parts.empty()) {
        ::lseek(source->fd, beyond, SEEK_CUR);
        source->position += beyond;
        return;
    }
    while (beyond > 0 && source->part < source->parts.size()) {
        const long long left = source->parts[source->part].length - source->partDone;
        if (beyond < left) {
            source->partDone += beyond;
            return;
        }
        beyond -= left;
        ++source->part;
        source->partDone = 0;
    }
}

// The next byte of the file. A fill that gives nothing ends the decode, as it does in libjpeg's
// own readers that cannot suspend.
unsigned NextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* source = cinfo->src;
    if (source->bytes_in_buffer == 0 &&
        (!(*source->fill_input_buffer)(cinfo) || source->bytes_in_buffer == 0)) {
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
    }
    --source->bytes_in_buffer;
    return *source->next_input_byte++;
}

// Called within and between the scans libjpeg reads before the first row, and for each call
// for rows: where a decode no longer wanted stops, and where a file of too many scans is
// refused.
static void OnProgress(j_common_ptr cinfo) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    if (session.steps && session.steps->progress) session.steps->progress();
    if (Stopped(session)) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        ERREXIT(cinfo, JERR_NOT_COMPILED);
    }
}

// An APP1 segment: the first one that is EXIF data is kept, the rest skipped.
static boolean ReadApp1(j_decompress_ptr cinfo) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    const unsigned high = NextByte(cinfo);
    const unsigned low = NextByte(cinfo);
    // Bytes 0x01 0x02 give 258, so 256 bytes of payload follow; a length of 2 or less leaves
    // nothing to read or skip.
    long left = static_cast<long>((high << 8) | low) - 2;  // the length counts its two bytes
    if (!session.exifFound && left > 0) {
        unsigned char head[kExifSignatureLength];
        std::size_t got = 0;
        // Stops early in a segment shorter than the signature, so as not to eat into the next
        // marker.
        for (; got < kExifSignatureLength && static_cast<long>(got) < left; ++got) {
            head[got] = static_cast<unsigned char>(NextByte(cinfo));
        }
        left -= static_cast<long>(got);
        if (IsExifSignature(head, got)) {
            session.exifFound = true;
            // The signature is kept too, because ExifOrientation expects the payload from its
            // first byte.
            session.exif.assign(head, head + got);
            session.exif.reserve(got + static_cast<std::size_t>(left));
            for (; left > 0; --left) {
                session.exif.push_back(static_cast<unsigned char>(NextByte(cinfo)));
            }
        }
    }
    if (left > 0) (*cinfo->src->skip_input_data)(cinfo, left);
    return TRUE;
}

// The coefficient arrays of a session with a pool. Like libjpeg's own, every array is held
// whole, zeroed, and an access outside what was asked for is a fatal error; but a component
// marked for its DC coefficients alone keeps two bytes a block and a window of rows.
static jvirt_barray_ptr RequestBlockArray(j_common_ptr cinfo, int pool, boolean /*preZero*/,
                                          JDIMENSION blocksPerRow, JDIMENSION rowCount,
                                          JDIMENSION maxAccess) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    if (pool != JPOOL_IMAGE) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    if (session.arrayCount >= MAX_COMPONENTS || session.coefficients.data) {
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    }
    jvirt_barray_control& array = session.arrays[session.arrayCount++];
    array.blocksPerRow = blocksPerRow;
    array.rowCount = rowCount;
    array.maxAccess = std::min(maxAccess, rowCount);
    return &array;
}

}  // extern "C"

// The memory of the arrays in one buffer: the row pointers, the blocks, the DC coefficients.
struct ArrayLayout {
    unsigned long long pointers = 0;
    unsigned long long blocks = 0;
    unsigned long long dc = 0;
    static constexpr unsigned long long kAlign = 64;
    static unsigned long long Aligned(unsigned long long bytes) {
        return (bytes + kAlign - 1) / kAlign * kAlign;
    }
    void Add(unsigned long long blocksPerRow, unsigned long long rowCount,
             unsigned long long maxAccess, bool dcOnly) {
        const unsigned long long held = dcOnly ? maxAccess : rowCount;
        pointers += held;
        blocks += held * blocksPerRow;
        if (dcOnly) dc += rowCount * blocksPerRow;
    }
    unsigned long long BlocksAt() const { return Aligned(pointers * sizeof(JBLOCKROW)); }
    unsigned long long DcAt() const { return BlocksAt() + blocks * sizeof(JBLOCK); }
    unsigned long long Total() const { return Aligned(DcAt() + dc * sizeof(JCOEF)); }
};

extern "C" {

static void RealizeArrays(j_common_ptr cinfo) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    ArrayLayout layout;
    for (int i = 0; i < session.arrayCount; ++i) {
        const jvirt_barray_control& array = session.arrays[i];
        layout.Add(array.blocksPerRow, array.rowCount, array.maxAccess, session.dcOnly[i]);
    }
    if (session.arrayCount > 0) {
        const unsigned long long total = layout.Total();
        if (total > static_cast<unsigned long long>(session.coefficientLimit)) {
            ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        }
        session.coefficients = session.pool->Take(static_cast<std::size_t>(total));
        if (!session.coefficients.data) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        char* const base = static_cast<char*>(session.coefficients.data);
        auto* rows = reinterpret_cast<JBLOCKROW*>(base);
        auto* block = reinterpret_cast<JBLOCKROW>(base + layout.BlocksAt());
        auto* dc = reinterpret_cast<JCOEF*>(base + layout.DcAt());
        for (int i = 0; i < session.arrayCount; ++i) {
            jvirt_barray_control& array = session.arrays[i];
            array.rows = rows;
            const JDIMENSION held = session.dcOnly[i] ? array.maxAccess : array.rowCount;
            for (JDIMENSION r = 0; r < held; ++r, block += array.blocksPerRow) *rows++ = block;
            if (session.dcOnly[i]) {
                array.dc = dc;
                dc += static_cast<std::size_t>(array.rowCount) * array.blocksPerRow;
            }
        }
    }
    // libjpeg's own arrays of samples, if any.
    session.libraryRealize(cinfo);
}

// Moves the DC coefficients of a window's rows between the window and the array's store.
static void MoveDc(jvirt_barray_control& array, bool intoWindow) {
    for (JDIMENSION r = 0; r < array.windowCount; ++r) {
        JBLOCKROW blocks = array.rows[r];
        JCOEF* dc = array.dc + static_cast<std::size_t>(array.windowFirst + r) * array.blocksPerRow;
        for (JDIMENSION b = 0; b < array.blocksPerRow; ++b) {
            if (intoWindow) {
                blocks[b][0] = dc[b];
            } else {
                dc[b] = blocks[b][0];
            }
        }
    }
}

static JBLOCKARRAY AccessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION first,
                                    JDIMENSION count, boolean writable) {
    if (!array->rows || first > array->rowCount || count > array->rowCount - first ||
        count > array->maxAccess) {
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    }
    if (!array->dc) return array->rows + first;
    // Only DC coefficients are ever written to these blocks: the rest stay zero.
    if (array->windowWritable) MoveDc(*array, false);
    array->windowFirst = first;
    array->windowCount = count;
    array->windowWritable = writable == TRUE;
    MoveDc(*array, true);
    return array->rows;
}

// libjpeg's rows of samples, zeroed whole. Its SIMD colour conversion reads whole vectors, past
// the last sample the inverse DCT writes (at 1/8 the last two pixels of a 1200-wide 4:2:0 picture
// come from a vector that reaches beyond it): the pixels do not depend on what lies there, but
// valgrind cannot tell, and memory nobody wrote is no part of a picture.
static JSAMPARRAY ZeroedRows(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow,
                             JDIMENSION rowCount) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    // As libjpeg rounds them, for its widest vectors.
    constexpr JDIMENSION kVector = 64;
    if (samplesPerRow > UINT_MAX - kVector) ERREXIT(cinfo, JERR_WIDTH_OVERFLOW);
    const JDIMENSION width = (samplesPerRow + kVector - 1) / kVector * kVector;
    JSAMPARRAY rows = session.libraryRows(cinfo, pool, width, rowCount);
    for (JDIMENSION r = 0; r < rowCount; ++r) std::memset(rows[r], 0, width);
    return rows;
}
}  // extern "C"

}  // namespace

long long CoefficientBytes(const Session& session) {
    const jpeg_decompress_struct& c = session.cinfo;
    if (!c.progressive_mode && !c.buffered_image && c.comps_in_scan >= c.num_components) return 0;
    ArrayLayout layout;
    // As libjpeg asks for them: padded to whole MCUs, and with room for the rows block
    // smoothing reads around the one it decodes.
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& component = c.comp_info[i];
        const unsigned long long h = component.h_samp_factor;
        const unsigned long long v = component.v_samp_factor;
        const unsigned long long rows = (component.height_in_blocks + v - 1) / v * v;
        layout.Add((component.width_in_blocks + h - 1) / h * h, rows,
                   std::min(rows, v * (c.progressive_mode ? 5 : 1)), session.dcOnly[i]);
    }
    return static_cast<long long>(layout.Total());
}

void UseOwnArrays(Session& s) {
    if (s.libraryRealize) return;
    if (!s.pool) {
        s.ownPool = std::make_unique<CoefficientPool>(1, s.coefficientLimit);
        s.pool = s.ownPool.get();
    }
    s.libraryRealize = s.cinfo.mem->realize_virt_arrays;
    s.cinfo.mem->request_virt_barray = RequestBlockArray;
    s.cinfo.mem->realize_virt_arrays = RealizeArrays;
    s.cinfo.mem->access_virt_barray = AccessBlockArray;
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
    s.progress.progress_monitor = OnProgress;
    if (!CallLibjpeg(s, [&] { jpeg_create_decompress(&s.cinfo); })) return false;
    s.created = true;
    s.cinfo.client_data = &s;
    s.cinfo.src = &s.source;
    s.cinfo.progress = &s.progress;
    s.libraryRows = s.cinfo.mem->alloc_sarray;
    s.cinfo.mem->alloc_sarray = ZeroedRows;
    if (s.pool) UseOwnArrays(s);
    int header = JPEG_SUSPENDED;
    return CallLibjpeg(s, [&] { jpeg_set_marker_processor(&s.cinfo, JPEG_APP0 + 1, ReadApp1); }) &&
           CallLibjpeg(s, [&] { header = jpeg_read_header(&s.cinfo, TRUE); }) &&
           header == JPEG_HEADER_OK;
}

}  // namespace toolkit::detail
