/*
 * Holds decoded or drawn pixels behind a shared, constant block together with the picture's
 * natural size. Loading a file and drawing a text both end in the same constructor, and the
 * getters answer for an empty picture too.
 */
#include "toolkit/picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "toolkit/decode.h"
#include "toolkit/drives.h"
#include "toolkit/qt_text.h"

namespace toolkit {

// The size is kept apart from the pixels because an image decoded for a smaller side can have
// fewer pixels than the file's natural size.
struct Picture::Data {
    QImage pixels;
    int width = 0;
    int height = 0;
};

namespace {
const QImage& NullImage() {
    // Pixels() returns a reference, so an empty picture needs an image that outlives the call.
    static const QImage image;
    return image;
}
}  // namespace

Picture::Picture() = default;

Picture::Picture(const QImage& pixels) : Picture(pixels, pixels.width(), pixels.height()) {}

Picture::Picture(const QImage& pixels, int naturalWidth, int naturalHeight) {
    // A null image leaves the picture empty, and its size then reads 0 whatever natural size was
    // passed.
    if (!pixels.isNull()) {
        data_ = std::make_shared<const Data>(Data{pixels, naturalWidth, naturalHeight});
    }
}

bool Picture::IsEmpty() const { return !data_; }
int Picture::Width() const { return data_ ? data_->width : 0; }
int Picture::Height() const { return data_ ? data_->height : 0; }
const QImage& Picture::Pixels() const { return data_ ? data_->pixels : NullImage(); }

Picture LoadPictureForSide(const std::string& path, int side) {
    if (path.empty()) {
        return Picture();
    }
    const auto decoded = detail::DecodeFile(HostPath(path), side);
    return Picture(decoded.pixels, decoded.naturalWidth, decoded.naturalHeight);
}

Picture LoadPicture(const std::string& path) { return LoadPictureForSide(path, 0); }

Picture TextPicture(const std::string& text) {
    QFont font;
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    const QString qtext = ToQString(text);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 800, 400), Qt::AlignCenter, qtext);
    // Leaves 16 pixels at the left and right and 12 above and below: a text of 100 by 20 gives 132
    // by 44.
    QImage image(bounds.width() + 32, bounds.height() + 24, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before the text.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    painter.drawText(image.rect(), Qt::AlignCenter, qtext);
    return Picture(image);
}

}  // namespace toolkit
