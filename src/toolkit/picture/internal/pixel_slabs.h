#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// Pixels for many images of one size, a few dozen to a block mapped on its own: a folder's
// thousands of thumbnails then sit side by side, outside the heap where the decode workers'
// short-lived buffers of about the same size would leave holes between them.

#include <QImage>
#include <QSize>
#include <memory>

namespace toolkit::detail {

class PixelSlabs {
  public:
    PixelSlabs(QSize size, QImage::Format format);
    ~PixelSlabs();
    PixelSlabs(const PixelSlabs&) = delete;
    PixelSlabs& operator=(const PixelSlabs&) = delete;

    QSize Size() const;
    QImage::Format Format() const;
    // An image of the size and format, its pixels in a slab until its last copy is gone;
    // null when there is no memory for it. Unfilled: the caller writes every pixel.
    QImage Make();
    // An opaque 32-bit image of the slabs' size, copied into a slab at three bytes a pixel
    // (the slabs' format is RGB888); Qt's own copy where there is no memory for a slab.
    QImage CopyRgb(const QImage& opaque);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace toolkit::detail
