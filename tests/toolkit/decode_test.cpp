/*
 * Checks the two steps between a picture file and the screen: DecodeFile, which turns a file into
 * pixels plus its natural size, and StretchImage, which draws a rectangle of one image into a
 * rectangle of another. The decoding tests encode generated images in memory, patch bytes where
 * they need an unusual file, write the result to a temporary folder and decode it. The stretching
 * tests need no files and mostly start from a red destination, so that pixels left untouched stand
 * out. Colours that went through JPEG are compared with a tolerance, while plain pixel copies must
 * match exactly.
 */
#include "toolkit/decode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include "../../bench/gif_writer.h"  // the benchmark writes its GIFs the same way
#include "support/fixtures.h"
#include "toolkit/error.h"

namespace {

using testsupport::TempFolder;
using toolkit::detail::DecodeFile;
using toolkit::detail::StretchImage;

// Encodes in memory, so that tests can change the bytes before writing them. A failed save is
// recorded as a test failure, but the function still returns what it has.
QByteArray Encode(const QImage& image, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

void Write(const std::filesystem::path& path, const QByteArray& bytes) {
    // The string takes the array's full length, so zero bytes inside the picture data survive.
    testsupport::WriteBytes(path, bytes.toStdString());
}

// Left half red, right half blue: after a turn, where the red half went tells the turn.
QImage Halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    // The right part takes what the division leaves over, so an odd width has no unpainted column.
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

// A JPEG with an EXIF APP1 segment holding only the orientation tag, right after SOI.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    // The length is given because the text contains zero bytes; without it the array would end at
    // the first one.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);        // big-endian TIFF, IFD0 at 8
    exif += QByteArray("\0\x01", 2);                    // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, count 1
    // The field has four bytes for its value. A big-endian SHORT uses the first two, high byte
    // first, and the padding on the next line fills the others.
    exif += QByteArray(1, '\0') + QByteArray(1, static_cast<char>(orientation));
    exif += QByteArray(2, '\0') + QByteArray(4, '\0');  // padding, no next IFD
    QByteArray segment("\xFF\xE1", 2);
    // A segment's length includes its own two bytes but not the marker. The EXIF data is 6 + 8 + 2
    // + 8 + 2 + 6 = 32 bytes, so 34 is stored.
    const int length = exif.size() + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += exif;
    // The first two bytes are the SOI marker. The new segment goes between it and the rest of the
    // file.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The same JPEG with the frame header claiming another size.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    // Starts after SOI and looks for the first baseline (C0) or progressive (C2) frame header. The
    // bound keeps the bytes up to i + 8 inside the array.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // After the marker come two length bytes and one for the precision, then the height
            // and only then the width, both with the high byte first.
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    // Reached when no header was found. The failure is recorded and the bytes go back unchanged,
    // so the calling test continues.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Compares channel by channel. The default of 40 absorbs JPEG loss and still tells red from blue.
bool Near(QRgb actual, QColor expected, int tolerance = 40) {
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// --- decoding -------------------------------------------------------------------------------

struct ScaledCase {
    // The stored size, the side to be covered and the pixel size expected from the decoder. A side
    // of 0 asks for the whole picture.
    int width, height, coverSide;
    int decodedWidth, decodedHeight;
};

class ScaledDecode : public testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledDecode, TakesTheSmallestScaleThatCoversTheSideAndKeepsTheNaturalSize) {
    const ScaledCase c = GetParam();
    TempFolder folder;
    const auto path = folder / "photo.jpg";
    Write(path, Encode(Halves(c.width, c.height), "jpeg"));

    const auto decoded = DecodeFile(path, c.coverSide);

    EXPECT_EQ(decoded.pixels.width(), c.decodedWidth);
    EXPECT_EQ(decoded.pixels.height(), c.decodedHeight);
    EXPECT_EQ(decoded.naturalWidth, c.width);
    EXPECT_EQ(decoded.naturalHeight, c.height);
}

// The scale goes in eighths, and the longer side has to reach the side asked for. 100 x 100 at 5/8
// would give 63, below 70, so 6/8 is taken and gives 75. Parts of a pixel round up: 1001 x 667 at
// 1/8 is 125.1 x 83.4 and becomes 126 x 84.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaledDecode,
    testing::Values(ScaledCase{1600, 1200, 70, 200, 150},   // 1/8
                    ScaledCase{1200, 1600, 70, 150, 200},   // 1/8, portrait
                    ScaledCase{400, 300, 70, 100, 75},      // 2/8: 1/8 gives 50
                    ScaledCase{100, 100, 70, 75, 75},       // 6/8
                    ScaledCase{1600, 1200, 200, 200, 150},  // exactly covered
                    ScaledCase{1600, 1200, 201, 400, 300},  // one more: 2/8
                    ScaledCase{560, 420, 70, 70, 53},       // 52.5 rows at 1/8: the last partial
                    ScaledCase{1001, 667, 70, 126, 84},     // neither side divides
                    ScaledCase{64, 48, 70, 64, 48},         // smaller than the side: whole
                    ScaledCase{400, 300, 0, 400, 300}));    // no side: whole

TEST(DecodeFile, NaturalSizeIsReadFromTheHeaderWhileThePixelsAreReduced) {
    TempFolder folder;
    const auto path = folder / "wide.jpg";
    Write(path, Encode(Halves(2400, 800), "jpeg"));
    const auto decoded = DecodeFile(path, 70);
    EXPECT_EQ(decoded.pixels.size(), QSize(300, 100));
    EXPECT_EQ(decoded.naturalWidth, 2400);
    EXPECT_EQ(decoded.naturalHeight, 800);
    // Both points are far from the seam at column 150, where reduction and JPEG mix the colours.
    EXPECT_TRUE(Near(decoded.pixels.pixel(10, 50), Qt::red));
    EXPECT_TRUE(Near(decoded.pixels.pixel(290, 50), Qt::blue));
}

// One value of the orientation tag and what it should lead to. Both sizes and both points refer to
// the picture after turning, not as stored.
struct OrientationCase {
    int orientation;
    int coverSide;
    QSize natural;
    QSize pixels;
    QPoint redAt;  // in the upright pixels
    QPoint blueAt;
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, PicturesStandUprightAndReportTheUprightSize) {
    const OrientationCase c = GetParam();
    TempFolder folder;
    const auto path = folder / "turned.jpg";
    // The stored picture is always 1600 x 800 with red on the left. With a side of 70 it is
    // reduced to 200 x 100, which a quarter turn makes 100 x 200.
    Write(path, WithOrientation(Encode(Halves(1600, 800), "jpeg", 95), c.orientation));

    const auto decoded = DecodeFile(path, c.coverSide);

    EXPECT_EQ(QSize(decoded.naturalWidth, decoded.naturalHeight), c.natural);
    EXPECT_EQ(decoded.pixels.size(), c.pixels);
    EXPECT_TRUE(Near(decoded.pixels.pixel(c.redAt), Qt::red))
        << std::hex << decoded.pixels.pixel(c.redAt);
    EXPECT_TRUE(Near(decoded.pixels.pixel(c.blueAt), Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, Orientation,
    testing::Values(
        // 1: as stored; red on the left.
        OrientationCase{1, 0, {1600, 800}, {1600, 800}, {10, 400}, {1590, 400}},
        // 6: turned a quarter clockwise; the left half goes to the top.
        OrientationCase{6, 0, {800, 1600}, {800, 1600}, {400, 10}, {400, 1590}},
        OrientationCase{6, 70, {800, 1600}, {100, 200}, {50, 5}, {50, 195}},
        // 8: a quarter the other way; the left half goes to the bottom.
        OrientationCase{8, 70, {800, 1600}, {100, 200}, {50, 195}, {50, 5}},
        // 3: half a turn; red on the right.
        OrientationCase{3, 70, {1600, 800}, {200, 100}, {195, 50}, {5, 50}}));

TEST(DecodeFile, TakesTheFormatFromTheContent) {
    TempFolder folder;
    const QImage image = Halves(40, 20);
    const QImage icon = Halves(32, 32);
    QByteArray cursor = Encode(icon, "ico");
    cursor[2] = 2;  // a cursor file is an icon file of type 2
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } files[] = {
        {"a.bmp", Encode(image, "bmp"), {40, 20}},
        {"b.gif", benchgif::EncodeGif(image), {40, 20}},
        {"c.ico", Encode(icon, "ico"), {32, 32}},
        {"d.cur", cursor, {32, 32}},
        {"e.jpeg", Encode(image, "jpeg", 95), {40, 20}},
        {"bitmap-named.jpg", Encode(image, "bmp"), {40, 20}},  // the content decides
    };
    for (const auto& file : files) {
        Write(folder / file.name, file.bytes);
        // No picture here is longer than 40 pixels, so a side of 70 reduces none of them and pixel
        // and natural sizes agree.
        const auto decoded = DecodeFile(folder / file.name, 70);
        EXPECT_EQ(QSize(decoded.naturalWidth, decoded.naturalHeight), file.size) << file.name;
        ASSERT_EQ(decoded.pixels.size(), file.size) << file.name;
        EXPECT_TRUE(Near(decoded.pixels.pixel(2, 2), Qt::red)) << file.name;
        // Three columns in from the right edge is still inside the blue half, even in the picture
        // of 32 columns.
        EXPECT_TRUE(Near(decoded.pixels.pixel(file.size.width() - 3, 2), Qt::blue)) << file.name;
    }
}

TEST(DecodeFile, KeepsTheTransparencyOfAGif) {
    TempFolder folder;
    // The indexed format gives blue a palette number, which the GIF writer takes as the
    // transparent entry. Column 7 lies in the blue half.
    const QImage image = Halves(8, 4).convertToFormat(QImage::Format_Indexed8);
    const int blue = image.pixelIndex(7, 0);
    Write(folder / "clear.gif", benchgif::EncodeGif(image, blue));
    const auto decoded = DecodeFile(folder / "clear.gif");
    EXPECT_EQ(qAlpha(decoded.pixels.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(decoded.pixels.pixel(7, 0)), 0);
}

TEST(DecodeFile, RefusesWhatIsNotOneOfTheFiveFormats) {
    TempFolder folder;
    Write(folder / "text.jpg", QByteArray("this is no picture at all\n"));
    // A valid PNG under a .bmp name: a real picture, but not in one of the accepted formats, so it
    // has to be refused by its content.
    Write(folder / "png.bmp", Encode(Halves(20, 20), "png"));
    Write(folder / "empty.gif", QByteArray());
    QByteArray cut = Encode(Halves(200, 100), "jpeg");
    // Twenty bytes keep the JPEG signature but none of the picture data.
    cut.truncate(20);
    Write(folder / "cut.jpg", cut);
    // Full-size and reduced decoding are both tried, since a refusal in one does not prove a
    // refusal in the other.
    for (const char* name : {"text.jpg", "png.bmp", "empty.gif", "cut.jpg", "missing.jpg"}) {
        EXPECT_THROW(DecodeFile(folder / name), toolkit::Error) << name;
        EXPECT_THROW(DecodeFile(folder / name, 70), toolkit::Error) << name;
    }
}

TEST(DecodeFile, RefusesPicturesAboveTheLimitWithoutDecodingThem) {
    TempFolder folder;
    const QByteArray small = Encode(Halves(64, 64), "jpeg");
    // 16384 * 8192 is exactly 2^27, so the extra row puts the picture 16384 pixels over the limit.
    // The file itself stays tiny, because only its header makes the claim.
    Write(folder / "huge.jpg", WithFrameSize(small, 16384, 8193));  // one row over 2^27 pixels
    // 65000 * 65000 is 4,225,000,000, more than a signed 32-bit number can hold. A product wrapped
    // to a negative value would seem to be below the limit.
    Write(folder / "wide.jpg", WithFrameSize(small, 65000, 65000));
    for (const char* name : {"huge.jpg", "wide.jpg"}) {
        EXPECT_THROW(DecodeFile(folder / name), toolkit::Error) << name;
        EXPECT_THROW(DecodeFile(folder / name, 70), toolkit::Error) << name;
    }
}

TEST(DecodeFile, OpensAHundredMegapixelPhotoAtFullSize) {
    TempFolder folder;
    // Large, but below the limit of 2^27, about 134.2 million pixels.
    QImage image(11648, 8736, QImage::Format_RGB32);  // 101.8 megapixels
    image.fill(QColor(0x20, 0x80, 0xC0));
    Write(folder / "large.jpg", Encode(image, "jpeg", 50));
    // Gives back about 407 MB, at four bytes a pixel, before the decoder needs as much again.
    image = QImage();

    const auto decoded = DecodeFile(folder / "large.jpg");

    EXPECT_EQ(decoded.pixels.size(), QSize(11648, 8736));
    EXPECT_TRUE(Near(decoded.pixels.pixel(5000, 5000), QColor(0x20, 0x80, 0xC0), 8));
}

// --- stretching -----------------------------------------------------------------------------

QImage Filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    // A new QImage has undefined pixels, so it is filled before a test relies on what is left
    // unchanged.
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QImage Checker(int width, int height, int cell) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squares of cell pixels alternate, starting with black at the top left; a cell of 1
            // alternates from pixel to pixel.
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

// One channel is enough for a grey pixel, where all three are equal.
int Grey(QRgb pixel) { return qGreen(pixel); }

TEST(StretchImage, ShrinkingAveragesThePixelsThatFallTogether) {
    QImage dst = Filled(3, 3, Qt::red);
    StretchImage(dst, QRect(1, 1, 1, 1), Checker(2, 2, 1), QRectF(0, 0, 2, 2));
    const QRgb middle = dst.pixel(1, 1);
    EXPECT_EQ(qRed(middle), qGreen(middle));
    EXPECT_EQ(qGreen(middle), qBlue(middle));
    // Two black and two white pixels average 127.5, so either way of rounding is accepted.
    EXPECT_GE(Grey(middle), 127);
    EXPECT_LE(Grey(middle), 128);
    EXPECT_EQ(dst.pixel(0, 0), qRgb(255, 0, 0)) << "outside the rectangle nothing changes";
}

TEST(StretchImage, FineStripesShrinkToEvenGreyInEitherDirection) {
    // One-pixel stripes 10.7 times smaller: point sampling would make bold bars of them.
    const QImage across = Checker(749, 20, 1).copy(0, 0, 749, 1).scaled(749, 20);
    QImage down(20, 749, QImage::Format_RGB32);
    for (int y = 0; y < 749; ++y) {
        for (int x = 0; x < 20; ++x) down.setPixel(x, y, (y % 2) ? qRgb(255, 255, 255) : 0);
    }
    const struct {
        const QImage& source;
        QRect target;
    } cases[] = {{across, QRect(0, 0, 70, 20)}, {down, QRect(0, 0, 20, 70)}};
    for (const auto& c : cases) {
        QImage dst = Filled(70, 70, Qt::red);
        StretchImage(dst, c.target, c.source, QRectF(c.source.rect()));
        for (int y = 0; y < c.target.height(); ++y) {
            for (int x = 0; x < c.target.width(); ++x) {
                // A target pixel covers 10.7 stripes, so black and white cannot balance exactly in
                // it. The tolerance allows for that but not for black or white bars.
                ASSERT_NEAR(Grey(dst.pixel(x, y)), 128, 14) << x << "," << y;
            }
        }
    }
}

TEST(StretchImage, EnlargingKeepsHardPixelEdges) {
    const QImage icon = Checker(32, 32, 4);
    QImage dst = Filled(70, 70, Qt::red);
    StretchImage(dst, QRect(0, 0, 70, 70), icon, QRectF(0, 0, 32, 32));
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 70; ++x) {
            // The centre of the target pixel decides which source pixel is taken: x = 0 gives 0.2
            // and column 0, x = 69 gives 31.8 and column 31.
            const QRgb expected = icon.pixel(static_cast<int>((x + 0.5) * 32 / 70),
                                             static_cast<int>((y + 0.5) * 32 / 70));
            ASSERT_EQ(dst.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(StretchImage, EachAxisChoosesItsOwnSampling) {
    // 700 fine columns over two rows: across they average, down each row is repeated whole.
    QImage src(700, 2, QImage::Format_RGB32);
    for (int x = 0; x < 700; ++x) {
        src.setPixel(x, 0, (x % 2) ? qRgb(255, 255, 255) : 0);
        src.setPixel(x, 1, qRgb(0, 0, 255));
    }
    QImage dst = Filled(70, 70, Qt::red);
    StretchImage(dst, QRect(0, 0, 70, 70), src, QRectF(0, 0, 700, 2));
    // Ten columns fall into one, five black and five white, so the average is very near 127.5.
    // Downwards two rows become 70, and the change from the first to the second comes exactly at
    // row 35.
    for (int x = 0; x < 70; ++x) {
        for (int y = 0; y < 35; ++y) ASSERT_NEAR(Grey(dst.pixel(x, y)), 128, 2) << x << "," << y;
        for (int y = 35; y < 70; ++y) ASSERT_EQ(dst.pixel(x, y), qRgb(0, 0, 255)) << x << "," << y;
    }
}

TEST(StretchImage, TheWholeSourceRectangleLandsInTheDestinationRectangle) {
    // Four columns red, green, blue, white; the right half of the source into two pixels.
    QImage src(4, 1, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int x = 0; x < 4; ++x) src.setPixel(x, 0, colours[x]);
    QImage dst = Filled(4, 1, Qt::black);
    StretchImage(dst, QRect(1, 0, 2, 1), src, QRectF(2, 0, 2, 1));
    // Source columns 2 and 3 go one to one into columns 1 and 2. The outer pixels stay black
    // because they lie outside the target rectangle.
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dst.pixel(1, 0), colours[2]);
    EXPECT_EQ(dst.pixel(2, 0), colours[3]);
    EXPECT_EQ(dst.pixel(3, 0), qRgb(0, 0, 0));

    // A source decoded at an eighth of its natural size maps the same way.
    QImage wide = Filled(80, 40, Qt::green);
    QImage canvas = Filled(70, 70, Qt::black);
    StretchImage(canvas, QRect(0, 17, 70, 35), wide, QRectF(0, 0, 80, 40));
    // The target covers rows 17 to 51, so rows 16 and 52 are the nearest that must stay black.
    EXPECT_EQ(canvas.pixel(35, 16), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(0, 17), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(69, 51), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(35, 52), qRgb(0, 0, 0));
}

TEST(StretchImage, TransparentPixelsShowTheDestination) {
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 255, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 255, 0));
    QImage dst = Filled(4, 2, QColor(0xF0, 0xF0, 0xF0));
    StretchImage(dst, QRect(0, 0, 4, 2), icon, QRectF(0, 0, 2, 1));
    // The icon is doubled in width: columns 0 and 1 come from the opaque pixel, 2 and 3 from the
    // clear one. The two checks sit on either side of that border.
    EXPECT_EQ(dst.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(dst.pixel(2, 1), qRgb(0xF0, 0xF0, 0xF0));

    // Shrunk together, half covered: half way between the two.
    QImage one = Filled(1, 1, QColor(0xF0, 0xF0, 0xF0));
    StretchImage(one, QRect(0, 0, 1, 1), icon, QRectF(0, 0, 2, 1));
    // Red is 0 in the icon and 0xF0 behind it, so half cover gives 0x78. Blue lies midway between
    // 0xF0 and 0xFF, about 247.
    EXPECT_NEAR(qRed(one.pixel(0, 0)), 0x78, 2);
    EXPECT_NEAR(qBlue(one.pixel(0, 0)), (0xF0 + 0xFF) / 2, 2);
}

TEST(StretchImage, ReadsEveryPixelFormatTheDecoderGives) {
    // Pure black and white survive conversion to each of these formats, even the one with a single
    // bit a pixel, so the results can be compared exactly.
    const QImage reference = Checker(40, 40, 5);
    const QImage::Format formats[] = {
        QImage::Format_RGB32,    QImage::Format_ARGB32,     QImage::Format_ARGB32_Premultiplied,
        QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Mono,
        QImage::Format_RGB888,   QImage::Format_RGB16};
    QImage expected = Filled(70, 70, Qt::red);
    StretchImage(expected, QRect(0, 0, 70, 70), reference, QRectF(0, 0, 40, 40));
    // 40 pixels to 70 enlarges and 40 to 13 shrinks. The two directions sample differently, so the
    // formats are tried in both.
    QImage expectedSmall = Filled(13, 13, Qt::red);
    StretchImage(expectedSmall, QRect(0, 0, 13, 13), reference, QRectF(0, 0, 40, 40));
    for (const auto format : formats) {
        const QImage source = reference.convertToFormat(format);
        QImage dst = Filled(70, 70, Qt::red);
        StretchImage(dst, QRect(0, 0, 70, 70), source, QRectF(0, 0, 40, 40));
        EXPECT_EQ(dst, expected) << format;
        QImage small = Filled(13, 13, Qt::red);
        StretchImage(small, QRect(0, 0, 13, 13), source, QRectF(0, 0, 40, 40));
        EXPECT_EQ(small, expectedSmall) << format;
    }
}

TEST(StretchImage, DrawsOnlyThePartInsideTheDestination) {
    const QImage src = Checker(8, 8, 1);
    QImage dst = Filled(10, 10, Qt::red);
    // Six source pixels enlarged twice from (-4, -4): destination (0, 0) is source (2, 2).
    StretchImage(dst, QRect(-4, -4, 12, 12), src, QRectF(0, 0, 6, 6));
    // The scale is 2 and the rectangle starts at -4, so column x reads source column (x + 4.5) /
    // 2, rounded down: columns 0 and 1 read 2, column 2 reads 3 and column 7 reads 5. The
    // rectangle ends before column 8.
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dst.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dst.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(dst.pixel(7, 0), qRgb(255, 255, 255));
    EXPECT_EQ(dst.pixel(8, 0), qRgb(255, 0, 0)) << "right of the rectangle";
    EXPECT_EQ(dst.pixel(0, 8), qRgb(255, 0, 0)) << "below the rectangle";

    // Nothing to draw: no change, no fault.
    const QImage before = dst;
    // Four ways of having nothing to draw: a target outside the image, a target without width, a
    // null source and an empty source rectangle. The last would also give a scale of zero.
    StretchImage(dst, QRect(20, 20, 5, 5), src, QRectF(0, 0, 8, 8));
    StretchImage(dst, QRect(0, 0, 0, 5), src, QRectF(0, 0, 8, 8));
    StretchImage(dst, QRect(0, 0, 5, 5), QImage(), QRectF(0, 0, 8, 8));
    StretchImage(dst, QRect(0, 0, 5, 5), src, QRectF(0, 0, 0, 0));
    EXPECT_EQ(dst, before);
}

}  // namespace
