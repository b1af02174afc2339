/*
 * Resamples the whole of a picture for one target rectangle on one canvas size, and records both
 * beside the new pixels. Width, height and area stay those of the source, though the pixels now
 * have the target's size. A picture without data, or one that cannot be stretched, comes back as
 * it was.
 */
#include "toolkit/picture/stretch_ahead.h"

#include "picture/internal/picture_data.h"
#include "picture/internal/stretch.h"

namespace toolkit {

Picture StretchAhead(const Picture& picture, int canvasWidth, int canvasHeight, Placement place) {
    const detail::PictureData* data = detail::PictureAccess::Of(picture);
    if (!data) return picture;
    const QRect target(place.x, place.y, place.width, place.height);
    const QSize canvas(canvasWidth, canvasHeight);
    detail::PictureData made;
    made.width = data->width;
    made.height = data->height;
    made.area = QRectF(0, 0, data->width, data->height);
    if (target.isEmpty()) {
        // Nothing will be drawn: only the size is needed.
        made.pixels = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        made.pixels.fill(Qt::transparent);
        return detail::PictureAccess::Make(std::move(made));
    }
    // StretchPixels clips to the canvas: 20 columns placed at 90 on a canvas 100 wide would yield
    // 10, and the pixels would no longer match stretchedInto.
    if (!QRect(QPoint(0, 0), canvas).contains(target)) return picture;
    detail::Stretched stretched = detail::StretchPixels(
        canvas, target, data->pixels, detail::PixelRect(*data, 0, 0, data->width, data->height));
    if (stretched.pixels.isNull()) return picture;
    made.pixels = std::move(stretched.pixels);
    made.stretchedInto = target;
    made.stretchedCanvas = canvas;
    return detail::PictureAccess::Make(std::move(made));
}

}  // namespace toolkit
