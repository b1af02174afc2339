#pragma once

// Inside the toolkit only: decoding and resampling on Qt's image type.

#include <QImage>
#include <QRect>
#include <QString>

namespace toolkit::detail {

struct Decoded {
    QImage pixels;
    int naturalWidth = 0;   // upright size, after the EXIF orientation
    int naturalHeight = 0;
};

// Decodes a BMP, GIF, JPEG, icon or cursor file, the format read from the content, the EXIF
// orientation applied. coverSide > 0 lets a format that can decode at reduced size do so, as
// long as the longer side of the result stays at least coverSide. Throws Error on failure.
Decoded DecodeFile(const QString& hostPath, int coverSide = 0);

// Resamples src's rectangle (in src pixels) into dst's rectangle: area average where it
// shrinks, nearest pixel where it enlarges.
void StretchImage(QImage& dst, const QRect& dstRect, const QImage& src, const QRectF& srcRect);

}  // namespace toolkit::detail
