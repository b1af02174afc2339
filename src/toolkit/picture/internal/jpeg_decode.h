#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// JPEG files through libjpeg-turbo.

#include <cstddef>

#include "decode.h"
#include "orientation.h"

namespace toolkit::detail {

// Whether a file that starts with these bytes is a JPEG.
bool LooksLikeJpeg(const unsigned char* head, std::size_t length);

// Decodes the JPEG file open at fd from its first byte, as DecodeFile says.
Decoded DecodeJpeg(int fd, DecodeRequest& request);

}  // namespace toolkit::detail
