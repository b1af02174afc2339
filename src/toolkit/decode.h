#pragma once

// Inside the toolkit only: decoding and resampling on Qt's image type.

#include <QImage>
#include <QRect>
#include <filesystem>

namespace toolkit::detail {

struct Decoded {
    QImage pixels;
    int naturalWidth = 0;  // upright size, after the EXIF orientation
    int naturalHeight = 0;
};

// The largest picture that opens, in pixels: a little more than the 100-megapixel photos of
// today's cameras (11648 x 8736 and the like), 512 MiB at four bytes a pixel.
inline constexpr long long kMaxPicturePixels = 1LL << 27;

// Decodes a BMP, GIF, JPEG, icon or cursor file, the format read from the content, the EXIF
// orientation applied. The host path is the one HostPath() gives, opened by its bytes, which
// need not be UTF-8. coverSide > 0 lets a JPEG decode at the smallest reduced scale whose
// longer side still covers coverSide; the natural size stays the one the header gives. Throws
// Error on failure, and for a picture of more than kMaxPicturePixels.
Decoded DecodeFile(const std::filesystem::path& hostPath, int coverSide = 0);

// Resamples src's rectangle (in src pixels) into dst's rectangle: along an axis that shrinks,
// each destination pixel is the area average of the source pixels it covers; along an axis
// that enlarges (or keeps its size), the nearest source pixel. Transparent source pixels
// let dst's own pixels show through. Parts of dstRect outside dst are left out.
void StretchImage(QImage& dst, const QRect& dstRect, const QImage& src, const QRectF& srcRect);

}  // namespace toolkit::detail
