#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// JPEG files through libjpeg-turbo.

#include <cstddef>

#include "picture/internal/decode.h"
#include "picture/internal/orientation.h"

namespace toolkit::detail {

struct JpegSteps;

// Whether a file that starts with these bytes is a JPEG.
bool LooksLikeJpeg(const unsigned char* head, std::size_t length);

// Decodes the JPEG file open at fd from its first byte, as DecodeFile says; `steps`, when not
// null, is told of each read and each progress report.
Decoded DecodeJpeg(int fd, DecodeRequest& request, const JpegSteps* steps = nullptr);

}  // namespace toolkit::detail
