#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The one thing read of a photo's EXIF data: which way up it is.

#include <cstddef>

namespace toolkit::detail {

// The orientation of the picture, 1 to 8, from the payload of an APP1 segment (its bytes after
// the length, "Exif\0\0" first); 0 when it says none. As the EXIF standard puts it: the tag in
// IFD0 (a thumbnail's directory further on says nothing of the picture), a SHORT or a LONG
// with at least one value, the first value. Any offset is checked against the end without
// adding past it, whatever the width of size_t.
int ExifOrientation(const unsigned char* data, std::size_t length);

// Whether an APP1 payload that starts with these bytes is EXIF data (and not XMP or the like).
inline constexpr std::size_t kExifSignatureLength = 6;
bool IsExifSignature(const unsigned char* head, std::size_t length);

}  // namespace toolkit::detail
