#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// JPEG files through libjpeg-turbo.

#include <QRect>
#include <cstddef>

#include "decode.h"

namespace toolkit::detail {

// Whether a file that starts with these bytes is a JPEG.
bool LooksLikeJpeg(const unsigned char* head, std::size_t length);

// Decodes the JPEG file open at fd from its first byte, as DecodeFile says.
Decoded DecodeJpeg(int fd, DecodeRequest& request);

// The EXIF turns, as flags: mirrored left to right, flipped top to bottom, then a quarter turn
// clockwise. Orientation tag values 1 to 8 map to them as the EXIF standard says.
enum TurnFlags { kMirror = 1, kFlip = 2, kQuarter = 4 };
int TurnOfOrientation(int orientation);

// A rectangle of the stored picture (size `stored`) after the turn, and back.
QRectF StoredToUpright(const QRectF& rect, const QSizeF& stored, int turn);
QRect UprightToStored(const QRect& rect, const QSize& stored, int turn);

}  // namespace toolkit::detail
