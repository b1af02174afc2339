#include "toolkit/picture/formats.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImageReader>

namespace {

TEST(PictureFormatsTest, TheFileListsPatternNamesEveryExtensionInTheirOrder) {
    EXPECT_EQ(toolkit::PicturePattern(), "*.bmp;*.gif;*.jpeg;*.jpg;*.ico;*.cur");
}

// A format left to Qt's readers that no installed plugin reads would list files that never load.
TEST(PictureFormatsTest, QtReadsEveryFormatNotLeftToLibjpeg) {
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const toolkit::PictureFormat& format : toolkit::kPictureFormats) {
        if (format.byLibjpeg) continue;
        const QByteArray name(format.name.data(), static_cast<qsizetype>(format.name.size()));
        EXPECT_TRUE(supported.contains(name)) << name.constData();
    }
}

}  // namespace
