#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// What a file's header may claim, given the bytes the file has.

#include <QByteArray>
#include <QSize>
#include <cstddef>
#include <cstdint>

namespace toolkit::detail {

// Whether the picture that the header of this file (open at fd, `fileSize` bytes, of Qt's
// `format`) claims to be `claimed` is one its bytes can describe, so that making the picture
// costs about what reading the file does:
// - a BMP of rows as they are stored: the file holds its rows, or at least a quarter of them
//   (the rest come out in the defined colour), and a small picture always opens;
// - a run-length BMP or a GIF: no more pixels than its compression could give for its bytes,
//   a bound that real files stay far below.
bool ClaimFitsTheBytes(int fd, long long fileSize, const QByteArray& format, const QSize& claimed);

// Reads `count` bytes at offset `at` of the file, through interrupted and short reads; false when
// the file ends first or a read fails.
bool ReadAt(int fd, void* into, std::size_t count, long long at);
// The little-endian 16- and 32-bit numbers of a file's header, as BMP and icon headers hold them.
std::uint32_t U16(const void* at);
std::uint32_t U32(const void* at);

}  // namespace toolkit::detail
