#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// One libjpeg decompression of a file, and the guard its calls run under.

#include <cstddef>
#include <cstdio>

// After size_t and FILE, which it uses without including them.
#include <jpeglib.h>

#include <atomic>
#include <csetjmp>
#include <functional>
#include <memory>
#include <vector>

#include "picture/internal/coefficient_pool.h"

// libjpeg leaves this type to its memory manager. A session with a pool has a manager of its
// own for it: the whole-picture coefficients of one component, in the pool's memory.
struct jvirt_barray_control {
    JBLOCKARRAY rows = nullptr;
    JDIMENSION rowCount = 0;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION maxAccess = 0;
    // Not null: only the DC coefficient of each block is kept, here, and `rows` is a window of
    // maxAccess rows that each access fills from them, the next access writing back what the
    // last one could change.
    JCOEF* dc = nullptr;
    JDIMENSION windowFirst = 0;
    JDIMENSION windowCount = 0;
    bool windowWritable = false;
};

namespace toolkit::detail {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the guarded step that called into the library.
struct ErrorManager : jpeg_error_mgr {
    std::jmp_buf jump;
};

// Where a decode is, for a test or a fuzz target that stops it at a point of its choosing.
struct JpegSteps {
    std::function<void()> read;      // before each read of the file
    std::function<void()> progress;  // each time libjpeg reports progress, within and between scans
    // Every scan read, as at any other scale, to hold the 1/8 decode of fewer to its pixels.
    bool everyScan = false;
};

// The most scans a file may hold. Real files have a dozen or two; each scan costs a pass over
// every block of its components, so a small file of thousands of empty scans over a large frame
// would keep libjpeg busy for a minute.
inline constexpr int kMaxScans = 200;

// A stretch of the file.
struct ByteRange {
    long long offset = 0;
    long long length = 0;
};

// Reads the file in large pieces; a file that ends early ends as if its end marker were there,
// so that libjpeg warns, fills the missing rows grey and gives a whole picture.
struct FileSource : jpeg_source_mgr {
    int fd = -1;
    long long position = 0;  // of the byte after the buffer's last
    bool ended = false;      // the file's end was met, an end marker given in its place
    // Not empty: from the next read on, only these parts of the file, in order, then the end.
    std::vector<ByteRange> parts;
    std::size_t part = 0;
    long long partDone = 0;
    JOCTET buffer[64 * 1024];
};

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    FileSource source{};
    bool created = false;
    // Not null while set: once it is set, the next read or progress report ends the decode
    // through libjpeg's error exit, wherever in the library it is.
    const std::atomic<bool>* stop = nullptr;
    const JpegSteps* steps = nullptr;
    jpeg_progress_mgr progress{};
    // The payload of the first APP1 segment that is EXIF data; every other APP1 is skipped
    // unread, so that a file of many holds no more than this one.
    std::vector<unsigned char> exif;
    bool exifFound = false;
    // Not null: the whole-picture coefficients, if the file needs them, come from here and go
    // back here, no more of them than `coefficientLimit` bytes.
    CoefficientPool* pool = nullptr;
    long long coefficientLimit = 0;
    CoefficientPool::Buffer coefficients;
    jvirt_barray_control arrays[MAX_COMPONENTS];
    int arrayCount = 0;
    void (*libraryRealize)(j_common_ptr) = nullptr;
    JSAMPARRAY (*libraryRows)(j_common_ptr, int, JDIMENSION, JDIMENSION) = nullptr;
    // The components of which only the DC coefficients are kept.
    bool dcOnly[MAX_COMPONENTS] = {};
    // The pool of a session that keeps DC coefficients alone and was given none.
    std::unique_ptr<CoefficientPool> ownPool;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (pool) pool->Give(coefficients);
    }
};

// The bytes the session's own coefficient arrays take for this file, as libjpeg will ask for
// them; 0 for a file that needs none.
long long CoefficientBytes(const Session& session);

// Gives libjpeg the session's own coefficient arrays, in the pool's memory or, with none, in a
// pool of the session's; before the decode starts.
void UseOwnArrays(Session& session);

// Whether the session was told to stop.
inline bool Stopped(const Session& session) {
    return session.stop && session.stop->load(std::memory_order_relaxed);
}

// Makes one libjpeg call; false when the library failed in it, its error exit jumping back
// here. The call is one function of libjpeg over plain C values: the jump skips the destructors
// of whatever lives in it, so nothing that has one may.
template <class Call>
bool CallLibjpeg(Session& session, Call&& call) {
    if (setjmp(session.errors.jump)) return false;
    call();
    return true;
}

// Starts the session on the file open at fd, read from its first byte, and reads the header.
// With a pool set, the coefficients are taken from it.
bool ReadHeader(Session& session, int fd);

}  // namespace toolkit::detail
