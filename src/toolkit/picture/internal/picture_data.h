#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// What a picture holds.

#include <QImage>
#include <QRect>
#include <memory>

#include "picture/internal/decode.h"
#include "toolkit/picture/picture.h"

namespace toolkit {

struct Picture::Data {
    QImage pixels;
    int width = 0;
    int height = 0;
    // The natural rectangle the pixels stand for; the whole picture unless it was decoded at a
    // reduced scale or only in part.
    QRectF area;
    // Set when the pixels are already the whole picture stretched into this rectangle of a
    // canvas of this size, worked out ahead: drawing it there again only copies them.
    QRect stretchedInto;
    QSize stretchedCanvas;
};

namespace detail {

struct PictureAccess {
    using Data = Picture::Data;
    static Picture Make(Data data) {
        Picture picture;
        if (!data.pixels.isNull()) picture.data_ = std::make_shared<const Data>(std::move(data));
        return picture;
    }
    static const Data* Of(const Picture& picture) { return picture.data_.get(); }
    // Whether nothing but this picture holds its data (and so its pixels).
    static bool Unshared(const Picture& picture) { return picture.data_.use_count() == 1; }
};
using PictureData = PictureAccess::Data;

Picture MakePicture(const Decoded& decoded);

// The part of the pixels that stands for the natural rectangle (x, y, w, h).
QRectF PixelRect(const PictureData& data, double x, double y, double w, double h);

}  // namespace detail

}  // namespace toolkit
