/*
 * Checks that images made from shared slabs of memory behave like independent QImages. Make hands
 * out images whose pixels must stay valid after the PixelSlabs object and the neighbouring images
 * are gone, and a place given back must serve the next image. Fill and Holds write and check a
 * pattern that depends on the image's number, while CopyRgb is measured against Qt's own
 * conversion.
 */
#include "picture/internal/pixel_slabs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

namespace {

using toolkit::detail::PixelSlabs;

// Every byte of the image's pixels from its number, so that two images sharing or overlapping
// memory show.
void Fill(QImage& image, int n) {
    for (int y = 0; y < image.height(); ++y) {
        // Rows are reached through scanLine because they are padded to four bytes: 70 pixels take
        // 210 bytes, the row 212.
        uchar* line = image.scanLine(y);
        // The cast keeps the low eight bits, so image 149 starts with 1043 % 256 = 19. At one
        // position the 150 images all differ, as n * 7 repeats only after 256 numbers.
        for (int x = 0; x < image.width() * 3; ++x) line[x] = static_cast<uchar>(n * 7 + x + y);
    }
}

bool Holds(const QImage& image, int n) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width() * 3; ++x) {
            if (line[x] != static_cast<uchar>(n * 7 + x + y)) return false;
        }
    }
    return true;
}

TEST(PixelSlabs, ImagesKeepTheirOwnPixelsAfterTheSlabsAndTheirNeighboursAreGone) {
    auto slabs = std::make_unique<PixelSlabs>(QSize(70, 69), QImage::Format_RGB888);
    std::vector<QImage> images;
    images.reserve(150);
    // More than two slabs' worth.
    for (int n = 0; n < 150; ++n) {
        images.push_back(slabs->Make());
        ASSERT_FALSE(images.back().isNull());
        ASSERT_EQ(images.back().size(), QSize(70, 69));
        ASSERT_EQ(images.back().format(), QImage::Format_RGB888);
        Fill(images.back(), n);
    }
    // All 150 images are still alive here, so the memory must belong to them and not to the slabs
    // object.
    slabs.reset();
    for (size_t n = 0; n < images.size(); n += 2) images[n] = QImage();
    for (size_t n = 1; n < images.size(); n += 2) {
        EXPECT_TRUE(Holds(images[n], static_cast<int>(n))) << n;
    }
    // A copy that outlives the image it was taken from.
    const QImage kept = images[149];
    // QImage shares pixels between copies, so kept is now the last holder of this place.
    images.clear();
    EXPECT_TRUE(Holds(kept, 149));
}

TEST(PixelSlabs, AFreedPlaceTakesTheNextImage) {
    PixelSlabs slabs(QSize(70, 70), QImage::Format_RGB888);
    std::vector<QImage> images;
    images.reserve(10);
    for (int n = 0; n < 10; ++n) images.push_back(slabs.Make());
    // The address is only compared later, not read through. constBits does not detach, so it is
    // the image's own place.
    const uchar* freed = images[4].constBits();
    images[4] = QImage();
    // In a slab that holds other images: the place is taken again, not a new slab.
    const QImage next = slabs.Make();
    EXPECT_EQ(next.constBits(), freed);
    for (int n = 0; n < 10; ++n) {
        // Image 4 is null now and has no pixels to compare.
        if (n != 4) {
            EXPECT_NE(images[static_cast<size_t>(n)].constBits(), next.constBits());
        }
    }
}

TEST(PixelSlabs, ACopyHoldsThePixelsQtsConversionGives) {
    QImage canvas(70, 69, QImage::Format_RGB32);
    for (int y = 0; y < canvas.height(); ++y) {
        // The largest values are 207, 204 and 127, so no channel overflows. Pixel (5, 1) gets 15,
        // 3 and 4: channels in the wrong order would show.
        for (int x = 0; x < canvas.width(); ++x) canvas.setPixel(x, y, qRgb(x * 3, y * 3, x ^ y));
    }
    PixelSlabs slabs(canvas.size(), QImage::Format_RGB888);
    const QImage copy = slabs.CopyRgb(canvas);
    EXPECT_EQ(copy.format(), QImage::Format_RGB888);
    EXPECT_EQ(copy, canvas.convertToFormat(QImage::Format_RGB888));
}

}  // namespace
