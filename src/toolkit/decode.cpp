#include "toolkit/decode.h"

#include <QImageReader>
#include <QPainter>

#include "toolkit/error.h"

namespace toolkit::detail {

namespace {

// Qt's reader stops above this many megabytes; 512 lets a 100-megapixel photo open.
constexpr int kAllocationLimitMb = 512;

bool IsAllowedFormat(const QByteArray& format) {
    return format == "bmp" || format == "gif" || format == "jpeg" || format == "jpg" ||
           format == "ico" || format == "cur";
}

}  // namespace

Decoded DecodeFile(const QString& hostPath, int coverSide) {
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImageReader reader(hostPath);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead() || !IsAllowedFormat(reader.format())) {
        throw Error("ファイル形式が正しくありません。");
    }
    const QSize stored = reader.size();
    const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    Decoded result;
    if (stored.isValid()) {
        result.naturalWidth = swaps ? stored.height() : stored.width();
        result.naturalHeight = swaps ? stored.width() : stored.height();
    }
    (void)coverSide;
    QImage image = reader.read();
    if (image.isNull()) {
        throw Error("ファイル形式が正しくありません。");
    }
    if (!stored.isValid()) {
        result.naturalWidth = image.width();
        result.naturalHeight = image.height();
    }
    result.pixels = std::move(image);
    return result;
}

void StretchImage(QImage& dst, const QRect& dstRect, const QImage& src, const QRectF& srcRect) {
    QPainter painter(&dst);
    painter.drawImage(QRectF(dstRect), src, srcRect);
}

}  // namespace toolkit::detail
