#include "toolkit/picture/resources.h"

#include <QImage>

#include "host/internal/qt_text.h"
#include "toolkit/host/error.h"

namespace toolkit {

Picture ResourcePicture(const std::string& name) {
    // The prefix is the one the toolkit's CMakeLists.txt gives the embedded files.
    const QImage image(QStringLiteral(":/orvindel/") + ToQString(name));
    if (image.isNull()) {
        throw Error("埋め込みの画像がありません: " + name);
    }
    // One pixel format for every picture the toolkit draws, whatever the file stored.
    return Picture(image.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace toolkit
