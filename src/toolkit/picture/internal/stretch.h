#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// Resampling on Qt's image type.

#include <QImage>
#include <QRect>

namespace toolkit::detail {

// A stretch worked out but not yet drawn: premultiplied pixels and where their top-left goes.
struct Stretched {
    QImage pixels;
    QPoint at;
};

// Resamples src's rectangle (in src pixels) into dstRect of a destination of dstSize: along an
// axis that shrinks, each destination pixel is the area average of the source pixels it covers
// (in integers: within one level per channel of the exact average); along an axis that
// enlarges (or keeps its size), the nearest source pixel. Only the part of dstRect inside the
// destination is worked out; null pixels when nothing of it is.
Stretched StretchPixels(const QSize& dstSize, const QRect& dstRect, const QImage& src,
                        const QRectF& srcRect);

// Draws a worked-out stretch: transparent pixels let dst's own pixels show through.
void DrawStretched(QImage& dst, const Stretched& stretched);

// Both in one.
void StretchImage(QImage& dst, const QRect& dstRect, const QImage& src, const QRectF& srcRect);

}  // namespace toolkit::detail
