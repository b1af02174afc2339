#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The turns that stand a stored picture upright.

#include <QImage>
#include <QRect>

namespace toolkit::detail {

// The EXIF turns, as flags: mirrored left to right, flipped top to bottom, then a quarter turn
// clockwise. Orientation tag values 1 to 8 map to them as the EXIF standard says.
enum TurnFlags { kMirror = 1, kFlip = 2, kQuarter = 4 };
int TurnOfOrientation(int orientation);

// A rectangle of the stored picture (size `stored`) after the turn, and back.
QRectF StoredToUpright(const QRectF& rect, const QSizeF& stored, int turn);
QRect UprightToStored(const QRect& rect, const QSize& stored, int turn);

// The stored pixels turned upright.
QImage Upright(QImage image, int turn);

}  // namespace toolkit::detail
