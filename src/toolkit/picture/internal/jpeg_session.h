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
#include <vector>

#include "coefficient_pool.h"

// libjpeg leaves this type to its memory manager. A session with a pool has a manager of its
// own for it: the whole-picture coefficients of one component, in the pool's memory.
struct jvirt_barray_control {
    JBLOCKARRAY rows = nullptr;
    JDIMENSION rowCount = 0;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION maxAccess = 0;
};

namespace toolkit::detail {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the guarded step that called into the library.
struct ErrorManager : jpeg_error_mgr {
    std::jmp_buf jump;
};

// Reads the file in large pieces; a file that ends early ends as if its end marker were there,
// so that libjpeg warns, fills the missing rows grey and gives a whole picture.
struct FileSource : jpeg_source_mgr {
    int fd = -1;
    // Not null while set: a read once it is set suspends the decode, so that a progressive
    // file, whose every scan libjpeg reads before its first row, stops when it is not wanted.
    const std::atomic<bool>* stopReading = nullptr;
    JOCTET buffer[64 * 1024];
};

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    FileSource source{};
    bool created = false;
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

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (pool) pool->Give(coefficients);
    }
};

// Runs a step of libjpeg calls; false when the library failed in it. A step holds no object
// that the jump out of it could skip.
template <class Step>
bool Guarded(Session& session, Step&& step) {
    if (setjmp(session.errors.jump)) return false;
    step();
    return true;
}

// Starts the session on the file open at fd, read from its first byte, and reads the header.
// With a pool set, the coefficients are taken from it.
bool ReadHeader(Session& session, int fd);

}  // namespace toolkit::detail
