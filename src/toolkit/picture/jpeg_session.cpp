#include "jpeg_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

// libjpeg's error codes and the macros that raise them.
#include <jerror.h>

#include "exif.h"

namespace toolkit::detail {

namespace {

extern "C" {
static void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(static_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
static void OnJpegMessage(j_common_ptr) {}  // warnings say nothing a user could act on
static void InitSource(j_decompress_ptr) {}
static void TermSource(j_decompress_ptr) {}
// The source never suspends: a decode no longer wanted ends here through the error exit, which
// every caller in libjpeg is ready for, and past the end of the file comes an end marker.
static boolean FillInput(j_decompress_ptr cinfo) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    if (session.steps && session.steps->read) session.steps->read();
    if (Stopped(session)) ERREXIT(cinfo, JERR_INPUT_EMPTY);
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
    long left = static_cast<long>((high << 8) | low) - 2;  // the length counts its two bytes
    if (!session.exifFound && left > 0) {
        unsigned char head[kExifSignatureLength];
        std::size_t got = 0;
        for (; got < kExifSignatureLength && static_cast<long>(got) < left; ++got) {
            head[got] = static_cast<unsigned char>(NextByte(cinfo));
        }
        left -= static_cast<long>(got);
        if (IsExifSignature(head, got)) {
            session.exifFound = true;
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
// whole, zeroed, and an access outside what was asked for is a fatal error.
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
    array.maxAccess = maxAccess;
    return &array;
}

static void RealizeArrays(j_common_ptr cinfo) {
    Session& session = *static_cast<Session*>(cinfo->client_data);
    constexpr std::size_t kAlign = 64;
    std::size_t pointers = 0;
    unsigned long long blocks = 0;
    for (int i = 0; i < session.arrayCount; ++i) {
        pointers += session.arrays[i].rowCount;
        blocks += static_cast<unsigned long long>(session.arrays[i].rowCount) *
                  session.arrays[i].blocksPerRow;
    }
    if (session.arrayCount > 0) {
        const std::size_t head = (pointers * sizeof(JBLOCKROW) + kAlign - 1) / kAlign * kAlign;
        const unsigned long long total = head + blocks * sizeof(JBLOCK);
        if (total > static_cast<unsigned long long>(session.coefficientLimit)) {
            ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        }
        session.coefficients = session.pool->Take(static_cast<std::size_t>(total));
        if (!session.coefficients.data) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        auto* rows = static_cast<JBLOCKROW*>(session.coefficients.data);
        auto* block =
            reinterpret_cast<JBLOCKROW>(static_cast<char*>(session.coefficients.data) + head);
        for (int i = 0; i < session.arrayCount; ++i) {
            jvirt_barray_control& array = session.arrays[i];
            array.rows = rows;
            for (JDIMENSION r = 0; r < array.rowCount; ++r, block += array.blocksPerRow) {
                *rows++ = block;
            }
        }
    }
    // libjpeg's own arrays of samples, if any.
    session.libraryRealize(cinfo);
}

static JBLOCKARRAY AccessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION first,
                                    JDIMENSION count, boolean /*writable*/) {
    if (!array->rows || first > array->rowCount || count > array->rowCount - first ||
        count > array->maxAccess) {
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    }
    return array->rows + first;
}
}

}  // namespace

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
    if (s.pool) {
        s.libraryRealize = s.cinfo.mem->realize_virt_arrays;
        s.cinfo.mem->request_virt_barray = RequestBlockArray;
        s.cinfo.mem->realize_virt_arrays = RealizeArrays;
        s.cinfo.mem->access_virt_barray = AccessBlockArray;
    }
    int header = JPEG_SUSPENDED;
    return CallLibjpeg(s, [&] { jpeg_set_marker_processor(&s.cinfo, JPEG_APP0 + 1, ReadApp1); }) &&
           CallLibjpeg(s, [&] { header = jpeg_read_header(&s.cinfo, TRUE); }) &&
           header == JPEG_HEADER_OK;
}

}  // namespace toolkit::detail
