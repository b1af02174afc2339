/*
 * Loads image files as shared, read-only pictures and paints messages as pictures too. A load
 * converts the path, decodes the file and wraps pixels, natural size and covered area into one
 * data object; painted text goes through the public constructors instead.
 */
#include "toolkit/picture/picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "host/internal/qt_text.h"
#include "picture/internal/decode.h"
#include "picture/internal/picture_data.h"
#include "toolkit/host/drives.h"

namespace toolkit {

namespace {
// One null image that outlives every call, so Pixels can return a reference even for the empty
// picture.
const QImage& NullImage() {
    static const QImage image;
    return image;
}
}  // namespace

Picture::Picture() = default;

Picture::Picture(const QImage& pixels) : Picture(pixels, pixels.width(), pixels.height()) {}

Picture::Picture(const QImage& pixels, int naturalWidth, int naturalHeight) {
    // A null image leaves data_ unset, which is what makes the picture empty.
    if (!pixels.isNull()) {
        Data data;
        data.pixels = pixels;
        data.width = naturalWidth;
        data.height = naturalHeight;
        data.area = QRectF(0, 0, naturalWidth, naturalHeight);
        data_ = std::make_shared<const Data>(std::move(data));
    }
}

bool Picture::IsEmpty() const { return !data_; }
int Picture::Width() const { return data_ ? data_->width : 0; }
int Picture::Height() const { return data_ ? data_->height : 0; }
const QImage& Picture::Pixels() const { return data_ ? data_->pixels : NullImage(); }

namespace detail {

Picture MakePicture(const Decoded& decoded) {
    PictureData data;
    data.pixels = decoded.pixels;
    data.width = decoded.naturalWidth;
    data.height = decoded.naturalHeight;
    data.area = decoded.area;
    return PictureAccess::Make(std::move(data));
}

// Maps a rectangle in natural coordinates onto the pixels held. With 1000 pixels across an area
// that starts at x 400 and is 2000 wide, fx is 0.5, so x 600 lands on pixel 100.
QRectF PixelRect(const PictureData& data, double x, double y, double w, double h) {
    // Without this an empty area would mean dividing by zero.
    if (data.area.isEmpty()) return {};
    const double fx = data.pixels.width() / data.area.width();
    const double fy = data.pixels.height() / data.area.height();
    return {(x - data.area.x()) * fx, (y - data.area.y()) * fy, w * fx, h * fy};
}

}  // namespace detail

void StartPictureDecoding() { detail::LimitQtImageAllocation(); }

Picture LoadPictureForSide(const std::string& path, int side) {
    if (path.empty()) {
        return Picture();
    }
    return detail::MakePicture(detail::DecodeFile(HostPath(path), side));
}

Picture LoadPicture(const std::string& path) { return LoadPictureForSide(path, 0); }

Picture TextPicture(const std::string& message, const std::string& name) {
    QFont font;
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    // Apart: a name in code page 932 would otherwise turn the whole text into code page 932.
    const QString qtext = ToQString(message) + QLatin1Char('\n') + ToShownName(name);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 800, 400), Qt::AlignCenter, qtext);
    // Only the size of the bounds is used; centred drawing splits the extra into margins of 16
    // pixels at each side and 12 above and below.
    QImage image(bounds.width() + 32, bounds.height() + 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    painter.drawText(image.rect(), Qt::AlignCenter, qtext);
    return Picture(image);
}

}  // namespace toolkit
