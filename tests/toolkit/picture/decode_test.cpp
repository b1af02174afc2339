/*
 * Writes picture files into a temporary folder, decodes them with DecodeFile and checks the
 * natural size, the decoded pixels or the error thrown. Small builders make the input: Qt encodes
 * ordinary pictures, and byte-level helpers then insert EXIF segments, change a claimed size or
 * spell out a whole GIF. The later tests on BMP parts compare a decode limited to a view with the
 * same part cut from a whole decode. The stretching tests need no files: they scale images held in
 * memory and compare the result with averages or nearest pixels worked out separately.
 */
#include "picture/internal/decode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "../../../bench/gif_writer.h"  // the benchmark writes its GIFs the same way
#include "support/crafted_bmp.h"
#include "support/file_watch.h"
#include "support/fixtures.h"
#include "toolkit/host/error.h"

namespace {

using testsupport::TempFolder;
using toolkit::detail::DecodeFile;
using toolkit::detail::StretchImage;
using std::string_literals::operator""s;

// The quality matters to lossy formats; tests that look at colours in a JPEG tend to pass 95. A
// failed save is reported without stopping the test, so the caller then goes on with whatever
// bytes were written.
QByteArray Encode(const QImage& image, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

// The conversion goes by the array's size and not up to a zero byte, so binary data arrives whole
// and an empty array gives an empty file.
void Write(const std::filesystem::path& path, const QByteArray& bytes) {
    testsupport::WriteBytes(path, bytes.toStdString());
}

// Left half red, right half blue: after a turn, where the red half went tells the turn.
QImage Halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    // Blue takes the odd column, so the two rectangles leave no unpainted pixel: at width 1001 red
    // covers 500 columns and blue 501.
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

// A JPEG with an EXIF APP1 segment holding only the orientation tag, right after SOI.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    // The explicit lengths here are needed because the literals contain zero bytes, at which a
    // plain conversion from a C string would stop.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);        // big-endian TIFF, IFD0 at 8
    exif += QByteArray("\0\x01", 2);                    // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, count 1
    // A SHORT sits in the first two bytes of the four-byte value field, high byte first:
    // orientation 6 becomes 00 06, and the next line adds the two bytes of padding.
    exif += QByteArray(1, '\0') + QByteArray(1, static_cast<char>(orientation));
    exif += QByteArray(2, '\0') + QByteArray(4, '\0');  // padding, no next IFD
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker. The payload is 6 + 8 +
    // 2 + 8 + 2 + 6 = 32 bytes, so the field holds 34, written as 00 22.
    const auto length = exif.size() + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The same JPEG with the frame header claiming another size.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    // The bound keeps i + 8, the last byte written below, inside the data. A file with no matching
    // marker comes back unchanged and is reported as a failure.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        // 0xC0 starts a baseline frame and 0xC2 a progressive one. Two length bytes and one
        // precision byte follow the marker, which puts the height at i + 5 and the width at i + 7,
        // both high byte first. The compressed data stays that of the small picture.
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Compares channel by channel and ignores alpha. The wide default allows for JPEG loss and still
// separates the colours used here: pure red and pure blue differ by 255 in two channels.
bool Near(QRgb actual, QColor expected, int tolerance = 40) {
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// --- decoding -------------------------------------------------------------------------------

struct ScaledCase {
    // The longer side is the one that must reach coverSide, and 0 asks for the whole picture. The
    // scale goes in eighths, and the decoded sides are rounded up.
    int width, height, coverSide;
    int decodedWidth, decodedHeight;
};

class ScaledDecode : public testing::TestWithParam<ScaledCase> {};

// Runs once for each row of the table below. The natural size has to be that of the encoded
// picture even when fewer pixels were decoded.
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

// For 400 x 300 and a side of 70, 1/8 gives a longer side of 50, too short, and 2/8 gives 100 x
// 75. For 100 x 100, 5/8 would give 63 and 6/8 gives 75. For 1600 x 1200 and a side of 200, 1/8 is
// enough because the width reaches 200, although the height is 150. 1001 x 667 at 1/8 is 125.1 x
// 83.4, rounded up to 126 x 84.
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

// 2400 x 800 at 1/8 is 300 x 100, so the colours meet at x = 150. The points at 10 and 290 lie far
// from that edge, where JPEG blurs the two together.
TEST(DecodeFile, NaturalSizeIsReadFromTheHeaderWhileThePixelsAreReduced) {
    TempFolder folder;
    const auto path = folder / "wide.jpg";
    Write(path, Encode(Halves(2400, 800), "jpeg"));
    const auto decoded = DecodeFile(path, 70);
    EXPECT_EQ(decoded.pixels.size(), QSize(300, 100));
    EXPECT_EQ(decoded.naturalWidth, 2400);
    EXPECT_EQ(decoded.naturalHeight, 800);
    EXPECT_TRUE(Near(decoded.pixels.pixel(10, 50), Qt::red));
    EXPECT_TRUE(Near(decoded.pixels.pixel(290, 50), Qt::blue));
}

// Both sizes are those after turning. coverSide 0 decodes at full size, so that natural and pixels
// are then equal.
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
    // The stored picture is 1600 x 800 in each case, red on the left; the tag alone says how it
    // has to be turned.
    Write(path, WithOrientation(Encode(Halves(1600, 800), "jpeg", 95), c.orientation));

    const auto decoded = DecodeFile(path, c.coverSide);

    EXPECT_EQ(QSize(decoded.naturalWidth, decoded.naturalHeight), c.natural);
    EXPECT_EQ(decoded.pixels.size(), c.pixels);
    // Size alone cannot tell a quarter turn clockwise from one the other way, nor half a turn from
    // none. The place of the two colours can.
    EXPECT_TRUE(Near(decoded.pixels.pixel(c.redAt), Qt::red))
        << std::hex << decoded.pixels.pixel(c.redAt);
    EXPECT_TRUE(Near(decoded.pixels.pixel(c.blueAt), Qt::blue));
}

// Orientation 6 with a side of 70: the stored 1600 x 800 shrinks to 200 x 100 and stands upright
// as 100 x 200. Red fills rows 0 to 99, so (50, 5) is red and (50, 195) is blue. Orientation 8
// gives the same sizes with the colours exchanged.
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

// An APP1 segment of these bytes, put right after SOI.
QByteArray WithApp1(const QByteArray& jpeg, const QByteArray& payload) {
    // The length field has 16 bits, so the payload may have at most 65533 bytes. Given an empty
    // jpeg, both left and mid are empty and the result is the bare segment, which the test below
    // uses to repeat it.
    QByteArray segment("\xFF\xE1", 2);
    const auto length = payload.size() + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// The plain picture is 160 x 80, so a natural size of 80 x 160 shows that a quarter turn was
// applied, and 160 x 80 that none was.
TEST(DecodeFile, TheOrientationComesFromTheFirstApp1ThatIsExifWhateverComesBeforeIt) {
    TempFolder folder;
    const QByteArray plain = Encode(Halves(160, 80), "jpeg", 95);
    // The length 29 counts the zero byte that ends the namespace. With the filler the payload has
    // 60029 bytes, which still fits one segment.
    const QByteArray xmp =
        QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + QByteArray(60000, 'x');
    struct Case {
        const char* what;
        QByteArray file;
        QSize natural;
    };
    // WithOrientation puts its segment first: a later one inserted so comes before it.
    const Case cases[] = {
        {"after an XMP segment", WithApp1(WithOrientation(plain, 6), xmp), {80, 160}},
        {"the second Exif segment is not read",
         WithOrientation(WithOrientation(plain, 1), 6),
         {80, 160}},
        {"the first says upright", WithOrientation(WithOrientation(plain, 6), 1), {160, 80}},
        {"after many large segments",
         [&] {
             const QByteArray turned = WithOrientation(plain, 8);
             const QByteArray segment = WithApp1("", xmp);
             QByteArray file = turned.left(2);
             // Each segment takes 60033 bytes with its marker and length, so the Exif segment lies
             // about 18 MB into the file. A search confined to the start of the file would miss
             // it.
             for (int i = 0; i < 300; ++i) file += segment;
             file += turned.mid(2);
             return file;
         }(),
         {80, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so nothing but the content differs between the
        // decodes.
        Write(folder / "photo.jpg", c.file);
        const auto decoded = DecodeFile(folder / "photo.jpg");
        EXPECT_EQ(QSize(decoded.naturalWidth, decoded.naturalHeight), c.natural);
        EXPECT_EQ(decoded.pixels.size(), c.natural);
    }
}

TEST(DecodeFile, TakesTheFormatFromTheContent) {
    TempFolder folder;
    const QImage image = Halves(40, 20);
    const QImage icon = Halves(32, 32);
    QByteArray cursor = Encode(icon, "ico");
    // The type is a 16-bit field at offset 2, low byte first, so changing this one byte turns type
    // 1 into type 2.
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
        // A side of 70 is more than the longest side here, 40, so each picture must come back
        // whole and at its natural size.
        const auto decoded = DecodeFile(folder / file.name, 70);
        EXPECT_EQ(QSize(decoded.naturalWidth, decoded.naturalHeight), file.size) << file.name;
        // The size has to be right before the pixels are read, because the points below are
        // derived from it; hence an assertion that ends the test.
        ASSERT_EQ(decoded.pixels.size(), file.size) << file.name;
        EXPECT_TRUE(Near(decoded.pixels.pixel(2, 2), Qt::red)) << file.name;
        EXPECT_TRUE(Near(decoded.pixels.pixel(file.size.width() - 3, 2), Qt::blue)) << file.name;
    }
}

TEST(DecodeFile, KeepsTheTransparencyOfAGif) {
    TempFolder folder;
    const QImage image = Halves(8, 4).convertToFormat(QImage::Format_Indexed8);
    // Qt decides the order of the colour table during the conversion, so the index of blue is
    // looked up at a pixel known to be blue. The encoder is then told to treat that index as
    // transparent.
    const int blue = image.pixelIndex(7, 0);
    Write(folder / "clear.gif", benchgif::EncodeGif(image, blue));
    const auto decoded = DecodeFile(folder / "clear.gif");
    EXPECT_EQ(qAlpha(decoded.pixels.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(decoded.pixels.pixel(7, 0)), 0);
}

// Covers plain text, a sound picture of a format that is not accepted, an empty file, a JPEG cut
// short and a path that does not exist. Asking for a reduced picture must fail in the same way as
// asking for the whole.
TEST(DecodeFile, RefusesWhatIsNotOneOfTheFiveFormats) {
    TempFolder folder;
    Write(folder / "text.jpg", QByteArray("this is no picture at all\n"));
    Write(folder / "png.bmp", Encode(Halves(20, 20), "png"));
    Write(folder / "empty.gif", QByteArray());
    QByteArray cut = Encode(Halves(200, 100), "jpeg");
    // Twenty bytes end before the frame header, so the file starts as a JPEG but gives no size.
    cut.truncate(20);
    Write(folder / "cut.jpg", cut);
    for (const char* name : {"text.jpg", "png.bmp", "empty.gif", "cut.jpg", "missing.jpg"}) {
        EXPECT_THROW(DecodeFile(folder / name), toolkit::Error) << name;
        EXPECT_THROW(DecodeFile(folder / name, 70), toolkit::Error) << name;
    }
}

// The folder that should hold the file tells the two apart: if it is missing too, the medium
// counts as gone and MediumGone is thrown. If it is there, the failure is an ordinary Error.
TEST(DecodeFile, TellsAFileGoneWithItsMediumFromAFileGoneAlone) {
    TempFolder folder;
    Write(folder / "text.jpg", QByteArray("this is no picture at all\n"));
    struct Case {
        std::filesystem::path path;
        bool medium;
    };
    const Case cases[] = {
        {folder / "missing.jpg", false},          // its folder is still there
        {folder / "text.jpg", false},             // damaged, not gone
        {folder / "gone" / "missing.jpg", true},  // its folder went with it, as a mount does
    };
    for (const Case& c : cases) {
        // Becomes true only in the MediumGone handler. The handler for the plain Error is empty
        // because that refusal is expected, and the comparison after the handlers decides whether
        // it was the right kind.
        bool medium = false;
        try {
            DecodeFile(c.path);
            ADD_FAILURE() << c.path << " decoded";
        } catch (const toolkit::MediumGone& error) {
            medium = true;
            // The text says that the device is not ready. It is compared literally, so a change of
            // wording fails here.
            EXPECT_EQ(error.Description(), "デバイスが準備されていません。");
        } catch (const toolkit::Error&) {
        }
        EXPECT_EQ(medium, c.medium) << c.path;
    }
}

// The frame headers claim the large sizes while the compressed data is that of a 64 x 64 picture.
TEST(DecodeFile, RefusesPicturesAboveTheLimitWithoutDecodingThem) {
    TempFolder folder;
    const QByteArray small = Encode(Halves(64, 64), "jpeg");
    // 16384 x 8193 is 134,234,112 pixels, and 2^27 is 134,217,728: the difference is exactly one
    // row of 16384.
    Write(folder / "huge.jpg", WithFrameSize(small, 16384, 8193));  // one row over 2^27 pixels
    // 65000 x 65000 is 4,225,000,000, more than a signed 32-bit integer holds, so a product worked
    // out in int could not be compared with the limit.
    Write(folder / "wide.jpg", WithFrameSize(small, 65000, 65000));
    for (const char* name : {"huge.jpg", "wide.jpg"}) {
        EXPECT_THROW(DecodeFile(folder / name), toolkit::Error) << name;
        // The limit goes by the natural size. At 1/8 the first picture would be a mere 2048 x
        // 1025, and it is refused all the same.
        EXPECT_THROW(DecodeFile(folder / name, 70), toolkit::Error) << name;
    }
}

TEST(DecodeFile, QtsReadersMayTakeTheLargestPictureThatOpensFromTheApplicationsStart) {
    // Set by the application object, on this thread, before any decode: 512 MiB is 2^27 pixels
    // at four bytes.
    EXPECT_EQ(QImageReader::allocationLimit(), 512);
}

// At four bytes a pixel this picture takes 407,027,712 bytes, about 388 MiB, which is below the
// reader limit of 512 checked above.
TEST(DecodeFile, OpensAHundredMegapixelPhotoAtFullSize) {
    TempFolder folder;
    QImage image(11648, 8736, QImage::Format_RGB32);  // 101.8 megapixels
    image.fill(QColor(0x20, 0x80, 0xC0));
    Write(folder / "large.jpg", Encode(image, "jpeg", 50));
    // Gives back the source's 400 MB or so before the decode allocates as much again.
    image = QImage();

    const auto decoded = DecodeFile(folder / "large.jpg");

    EXPECT_EQ(decoded.pixels.size(), QSize(11648, 8736));
    EXPECT_TRUE(Near(decoded.pixels.pixel(5000, 5000), QColor(0x20, 0x80, 0xC0), 8));
}

// --- hostile files --------------------------------------------------------------------------

// A GIF whose logical screen claims this size, with one frame of 1 x 1.
std::string ClaimingGif(int width, int height) {
    // GIF stores its sizes in 16 bits, low byte first, so 65535 is the largest claim possible.
    // Whatever the claim, the file is 35 bytes long.
    std::string gif = "GIF89a";
    gif += static_cast<char>(width & 0xFF);
    gif += static_cast<char>(width >> 8);
    gif += static_cast<char>(height & 0xFF);
    gif += static_cast<char>(height >> 8);
    gif += std::string("\x80\0\0", 3) + std::string(6, '\0');  // a table of two colours
    gif += std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10);      // the frame
    gif += std::string("\x02\x02\x44\x01\0\x3B", 6);           // its pixel, the end
    return gif;
}

// Refused headers stand next to files that look similar and must still open: a picture that really
// compresses well, pictures cut short and a small GIF screen larger than its frame. Tightening the
// check for the first group must not lose the second.
TEST(HostileFiles, AHeaderClaimingMoreThanTheBytesCanHoldIsNoPictureAndCostsNothing) {
    TempFolder folder;
    const auto table = testsupport::SixteenColours();
    struct Case {
        const char* what;
        std::string file;
        bool opens;
    };
    // A row takes seven runs of 255 and one of 215, which makes 16 bytes, and two more to end the
    // row. The picture is therefore 18,002 bytes for two million pixels, about 111 pixels a byte,
    // and still valid.
    std::string blankRle;  // 2000 x 1000, every row one colour in runs of 255, as writers do
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 2000; x += 255) {
            // The count has one byte, so a run stops at 255; the last run of a row takes the 215
            // pixels that remain.
            blankRle += static_cast<char>(std::min(255, 2000 - x));
            blankRle += '\x03';
        }
        blankRle += std::string("\0\0", 2);
    }
    blankRle += std::string("\0\x01", 2);
    // 400 and 200 are both multiples of four, so rows of these widths need no padding at 8 bits.
    const std::string row(400, '\x05');  // of a 400-pixel row at 8 bits
    // Most of the refused sizes lie below the limit of 2^27 pixels: 11000 x 11000 is 121 million,
    // 20000 x 5000 is 100 million and 8000 x 8000 is 64 million. What refuses them has to be the
    // comparison with the bytes in the file. Only the 65535 x 65535 screen is above the limit as
    // well.
    const Case cases[] = {
        {"8 bits, 11000 x 11000 in 78 bytes",
         testsupport::CraftedBmp(11000, 11000, 8, 0, {0x102030}, std::string(20, '\x01')), false},
        {"24 bits, 8000 x 8000, top down",
         testsupport::CraftedBmp(8000, -8000, 24, 0, {}, std::string(40, '\x01')), false},
        {"RLE8, 20000 x 5000 in a hundred bytes",
         testsupport::CraftedBmp(20000, 5000, 8, 1, table, "\x02\x03\x00\x01"s), false},
        {"RLE4, 11000 x 11000", testsupport::CraftedBmp(11000, 11000, 4, 2, table, "\0\x01"s),
         false},
        {"GIF screen of 65535 x 65535", ClaimingGif(65535, 65535), false},
        {"GIF screen of 8000 x 8000", ClaimingGif(8000, 8000), false},
        {"a real RLE8 of one colour", testsupport::CraftedBmp(2000, 1000, 8, 1, table, blankRle),
         true},
        {"a picture cut after a third of its rows",
         [&] {
             std::string rows;
             for (int y = 0; y < 100; ++y) rows += row;
             return testsupport::CraftedBmp(400, 300, 8, 0, table, rows);
         }(),
         true},
        {"a small picture cut after its first row",
         testsupport::CraftedBmp(200, 200, 8, 0, table, row.substr(0, 200)), true},
        {"a small GIF screen", ClaimingGif(200, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The GIFs are stored under this name too, which works because the format is taken from
        // the content.
        testsupport::WriteBytes(folder / "claim.bmp", c.file);
        for (const int side : {0, 70}) {
            if (c.opens) {
                EXPECT_NO_THROW(DecodeFile(folder / "claim.bmp", side));
            } else {
                EXPECT_THROW(DecodeFile(folder / "claim.bmp", side), toolkit::Error);
            }
        }
    }
}

// The file holds 100 of 300 rows. As they are stored bottom up, they fill y = 299 to 200, and the
// rows from 199 up to 0 have no data and take the table's last colour.
TEST(HostileFiles, ACutPictureShowsItsRowsAndTheRestInTheDefinedColour) {
    TempFolder folder;
    const auto table = testsupport::SixteenColours();
    std::string rows;
    for (int y = 0; y < 100; ++y) rows += std::string(400, '\x05');
    testsupport::WriteBytes(folder / "cut.bmp",
                            testsupport::CraftedBmp(400, 300, 8, 0, table, rows));
    const auto decoded = DecodeFile(folder / "cut.bmp");
    ASSERT_EQ(decoded.pixels.size(), QSize(400, 300));
    // The OR sets the alpha byte, since pixel() reports the colour of an opaque picture with alpha
    // 255.
    EXPECT_EQ(decoded.pixels.pixel(10, 299), 0xFF000000 | table[5])
        << "the bottom row, stored first";
    EXPECT_EQ(decoded.pixels.pixel(10, 0), 0xFF000000 | table.back()) << "a row the file lacks";
}

// Raises the flag from inside the decode, so the test depends neither on a second thread nor on
// timing.
TEST(HostileFiles, ACancelReachesEveryFormatWithinItsRead) {
    TempFolder folder;
    Write(folder / "a.jpg", Encode(Halves(1200, 900), "jpeg"));
    Write(folder / "a.bmp", Encode(Halves(1200, 900), "bmp"));
    Write(folder / "a.ico", Encode(Halves(64, 64), "ico"));
    Write(folder / "a.gif",
          benchgif::EncodeGif(Halves(600, 400).convertToFormat(QImage::Format_Indexed8)));
    for (const char* name : {"a.jpg", "a.bmp", "a.ico", "a.gif"}) {
        SCOPED_TRACE(name);
        // The request holds a pointer to this flag and the callback a reference, so the flag is
        // declared first and outlives both. A fresh one is made for each file.
        std::atomic<bool> cancel{false};
        toolkit::detail::DecodeRequest request;
        request.cancel = &cancel;
        // Cancelled once the header is read, just before the pixels.
        request.admit = [&cancel](long long) { cancel = true; };
        EXPECT_THROW(DecodeFile(folder / name, std::move(request)), toolkit::detail::Abandoned);
        // Shows that the exception above came from the cancel and not from a file that cannot be
        // decoded.
        EXPECT_NO_THROW(DecodeFile(folder / name)) << "uncancelled it opens";
    }
}

// The picture as painting shows it: through QPainter, which looks palette colours up unchecked.
QImage Painted(const QImage& image) {
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // canvas is returned.
    QPainter(&canvas).drawImage(0, 0, image);
    return canvas;
}

// Describes a BMP of 4 x 2 pixels. The data strings carry the s suffix in the table below because
// they contain zero bytes.
struct HostileBmp {
    const char* what;
    int bits;
    int compression;
    std::string data;
    // Table indexes as they must show, top row first; -1 is the table's last entry.
    int expected[2][4];
    // Stands last and has a default, so a case names it only when its table is shorter than
    // sixteen colours.
    size_t entries = 16;
};

class HostileBitmaps : public testing::TestWithParam<HostileBmp> {};

TEST_P(HostileBitmaps, IndexesPastTheTableAndPixelsNeverWrittenShowTheTablesLastColour) {
    const HostileBmp c = GetParam();
    auto table = testsupport::SixteenColours();
    // With 4 entries the tail is dropped and back() becomes entry 3, which is then the colour
    // expected wherever the table of cases says -1.
    table.resize(c.entries);
    TempFolder folder;
    testsupport::WriteBytes(folder / "hostile.bmp",
                            testsupport::CraftedBmp(4, 2, c.bits, c.compression, table, c.data));

    const auto decoded = DecodeFile(folder / "hostile.bmp");

    ASSERT_EQ(decoded.pixels.size(), QSize(4, 2));
    // Pixels are held as one-byte indexes here, so 256 entries cover any value a byte can have,
    // including those from 4-bit files.
    EXPECT_GE(decoded.pixels.colorCount(), 256) << "every index has a colour";
    const QImage painted = Painted(decoded.pixels);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int index = c.expected[y][x];
            // The same colour is demanded from pixel() and from the painted copy, because the two
            // look up the colour table by different routes.
            const QRgb want = 0xFF000000 | (index < 0 ? table.back() : table[index]);
            EXPECT_EQ(decoded.pixels.pixel(x, y), want) << x << "," << y;
            EXPECT_EQ(painted.pixel(x, y), want) << "painted " << x << "," << y;
        }
    }
}

// In the RLE cases a pair is a count and a value, 00 00 ends a row and 00 01 ends the picture.
// Take "RLE4 past a table of 4": 04 F2 writes four pixels alternating between 15 and 2 in the
// bottom row. 15 is past the table and shows the last colour, giving -1 2 -1 2. After the row
// ends, 04 00 writes four zeros above. In "RLE8 ending inside a row", 02 03 writes two pixels of
// 3, and the other two in that row were never written.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileBitmaps,
    testing::Values(
        // Rows bottom up, each padded to four bytes: 0 5 255 15 below, 255 255 1 2 above.
        HostileBmp{"index 255 of 16",
                   8,
                   0,
                   "\x00\x05\xFF\x0F\xFF\xFF\x01\x02"s,
                   {{-1, -1, 1, 2}, {0, 5, -1, 15}}},
        HostileBmp{"RLE8 ending at once", 8, 1, "\x00\x01"s, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        HostileBmp{
            "RLE8 ending after a row", 8, 1, "\x04\x03\x00\x00"s, {{-1, -1, -1, -1}, {3, 3, 3, 3}}},
        HostileBmp{
            "RLE8 ending inside a row", 8, 1, "\x02\x03"s, {{-1, -1, -1, -1}, {3, 3, -1, -1}}},
        HostileBmp{"RLE4 ending at once", 4, 2, "\x00\x01"s, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        HostileBmp{
            "RLE4 ending after a row", 4, 2, "\x04\x21\x00\x00"s, {{-1, -1, -1, -1}, {2, 1, 2, 1}}},
        HostileBmp{"RLE4 past a table of 4",
                   4,
                   2,
                   "\x04\xF2\x00\x00\x04\x00"s,
                   {{0, 0, 0, 0}, {-1, 2, -1, 2}},
                   4},
        HostileBmp{
            "cut after a row", 8, 0, "\x00\x05\x0F\x01"s, {{-1, -1, -1, -1}, {0, 5, 15, 1}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so two descriptions must not become equal here: "RLE8 ending at once" turns
        // into "RLE8_ending_at_once".
        std::string name = info.param.what;
        for (char& ch : name) {
            // isalnum is undefined for negative values, which a plain char can have; hence the
            // cast.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(HostileFiles, AShortTableOfAnotherFormatGetsTheSamePadding) {
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(1, 2, 3), qRgb(40, 50, 60)});
    image.setPixel(0, 0, 0);
    // Writes the index straight into the pixel data, because setPixel refuses an index that the
    // colour table lacks. Padding must give entry 200 the last colour of the two.
    image.bits()[1] = 200;
    toolkit::detail::PadColourTable(image);
    EXPECT_EQ(image.colorCount(), 256);
    EXPECT_EQ(image.pixel(1, 0), qRgb(40, 50, 60));

    QImage empty(1, 1, QImage::Format_Indexed8);
    // With no entry at all there is no last colour to repeat, so black is the fallback.
    empty.setColorTable({});
    empty.bits()[0] = 7;
    toolkit::detail::PadColourTable(empty);
    EXPECT_EQ(empty.pixel(0, 0), qRgb(0, 0, 0)) << "no table: black";
}

// Besides the FIFO it tries a folder, a device whose data never ends and one that is empty.
// Reading /dev/zero to its end would never return.
TEST(HostileFiles, AnythingButARegularFileIsNoPictureAndNothingWaitsOnIt) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.jpg");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which would
    // hang the decode and the test with it.
    const testsupport::Fifo fifo(folder / "fifo.jpg");
    for (const auto& path :
         {folder / "fifo.jpg", folder / "folder.jpg", std::filesystem::path("/dev/zero"),
          std::filesystem::path("/dev/null")}) {
        EXPECT_THROW(DecodeFile(path), toolkit::Error) << path;
        EXPECT_THROW(DecodeFile(path, 70), toolkit::Error) << path;
    }
    // Asked after the loop, so that it covers both decodes of the FIFO, the whole and the reduced
    // one.
    EXPECT_FALSE(fifo.Rescued()) << "the open waited for a writer";
}

// --- the part a view shows of a BMP -----------------------------------------------------------

struct BitmapPartCase {
    // view is the size of the area that shows the picture. It may be larger than the picture on
    // one axis, and then only the other axis is cut.
    const char* what;
    int bits;
    bool topDown;
    int width, height;
    QSize view;
};

class BitmapPart : public testing::TestWithParam<BitmapPartCase> {};

// An uncompressed BMP of random pixels, its rows stored in the order asked.
std::string RandomBmp(const BitmapPartCase& c, unsigned seed) {
    // A fixed seed makes the same file on each run, so a pixel reported wrong can be found again.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> table;
    // Depths up to 8 bits store indexes and need 2, 16 or 256 colours; 24 and 32 bits store the
    // colour itself, and the table stays empty.
    if (c.bits <= 8) {
        for (int i = 0; i < (1 << c.bits); ++i) table.push_back(random() & 0xFFFFFF);
    }
    // Rows are padded to a multiple of four bytes. At 1 bit, 203 pixels give (203 + 31) / 32 * 4 =
    // 28 bytes; at 24 bits, 333 pixels take 999 bytes and the row 1000.
    const long long stride = (static_cast<long long>(c.width) * c.bits + 31) / 32 * 4;
    std::string rows(static_cast<std::size_t>(stride * c.height), '\0');
    // The padding is random as well, so reading it as pixels would show up as a difference.
    for (char& byte : rows) byte = static_cast<char>(random() & 0xFF);
    return testsupport::CraftedBmp(c.width, c.topDown ? -c.height : c.height, c.bits, 0, table,
                                   rows);
}

// What a view showed before it read only its part: the whole picture, then the part cut out.
QImage WholeThenCut(const std::filesystem::path& path, const QSize& view) {
    // Qt's own reader supplies the expected picture, independently of DecodeFile. The table is
    // padded before the cut, because the comparison also covers the colour tables.
    QImageReader reader(QString::fromStdString(path.string()), "bmp");
    QImage whole = reader.read();
    toolkit::detail::PadColourTable(whole);
    return whole.copy(toolkit::detail::CentredVisiblePart(whole.size(), view, 2));
}

void ExpectSamePixels(const QImage& actual, const QImage& expected) {
    // Leaves this function only, and the calling test goes on. Without equal sizes the loops below
    // would read outside one of the images.
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(actual.format(), expected.format());
    EXPECT_EQ(actual.colorTable(), expected.colorTable());
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // The count rises only at a mismatch, so a picture that is wrong throughout reports
            // three pixels and not thousands.
            if (actual.pixel(x, y) != expected.pixel(x, y) && ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_P(BitmapPart, AViewSmallerThanThePictureShowsExactlyThePixelsOfTheWholeDecode) {
    const BitmapPartCase c = GetParam();
    TempFolder folder;
    // The depth serves as seed, so cases of equal depth and size get the same bytes, read once
    // bottom up and once top down.
    testsupport::WriteBytes(folder / "part.bmp", RandomBmp(c, static_cast<unsigned>(c.bits)));
    const QImage expected = WholeThenCut(folder / "part.bmp", c.view);
    long long admitted = 0;
    toolkit::detail::DecodeRequest request;
    request.view = c.view;
    // Adds up the bytes announced, in case they are announced in more than one step.
    request.admit = [&admitted](long long bytes) { admitted += bytes; };

    const auto decoded = DecodeFile(folder / "part.bmp", std::move(request));

    EXPECT_EQ(decoded.naturalWidth, c.width);
    EXPECT_EQ(decoded.naturalHeight, c.height);
    // The area is given in pixels of the natural picture, so that the caller knows which part it
    // received.
    EXPECT_EQ(decoded.area,
              QRectF(toolkit::detail::CentredVisiblePart(QSize(c.width, c.height), c.view, 2)));
    ExpectSamePixels(decoded.pixels, expected);
    // Four bytes a pixel is the most the part may cost. Held whole, the 32-bit picture of 299 x
    // 177 would take 211,692 bytes.
    EXPECT_LE(admitted, static_cast<long long>(expected.width()) * expected.height() * 4)
        << "only the part is held";
}

// The widths are odd, so rows end inside a byte at 1 and 4 bits and carry padding at 24. Two cases
// cut along one axis only: 101 x 400 in a view of 300 x 90 loses rows, and 401 x 90 in a view of
// 123 x 300 loses columns.
INSTANTIATE_TEST_SUITE_P(
    Files, BitmapPart,
    testing::Values(BitmapPartCase{"bits1_bottom_up", 1, false, 203, 151, {61, 40}},
                    BitmapPartCase{"bits1_top_down", 1, true, 203, 151, {60, 41}},
                    BitmapPartCase{"bits4_bottom_up", 4, false, 301, 99, {77, 33}},
                    BitmapPartCase{"bits4_top_down", 4, true, 301, 99, {78, 32}},
                    BitmapPartCase{"bits8_bottom_up", 8, false, 257, 130, {99, 51}},
                    BitmapPartCase{"bits8_top_down", 8, true, 257, 130, {99, 51}},
                    BitmapPartCase{"bits24_bottom_up", 24, false, 333, 211, {101, 77}},
                    BitmapPartCase{"bits24_top_down", 24, true, 333, 211, {101, 77}},
                    BitmapPartCase{"bits24_rows_only", 24, false, 101, 400, {300, 90}},
                    BitmapPartCase{"bits24_columns_only", 24, true, 401, 90, {123, 300}},
                    BitmapPartCase{"bits32_bottom_up", 32, false, 299, 177, {100, 50}},
                    BitmapPartCase{"bits32_top_down", 32, true, 299, 177, {100, 50}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(BitmapPart, ACutFileAndAPictureTheViewHoldsWholeShowWhatTheWholeDecodeShows) {
    TempFolder folder;
    const BitmapPartCase c{"cut", 24, false, 333, 211, {101, 77}};
    // A row takes 1000 bytes, so the cut removes 70 rows and five bytes more. That leaves 140 full
    // rows, y = 210 to 71, and a partial one at y = 70. The 77 rows in the middle of the picture
    // start at y = 67, so the view reaches into the missing ones.
    std::string file = RandomBmp(c, 7);
    // The first two thirds of the rows, stored bottom up: the top of the view is missing.
    file.resize(file.size() - static_cast<std::size_t>(70 * ((333 * 3 + 3) / 4 * 4)) - 5);
    testsupport::WriteBytes(folder / "cut.bmp", file);
    testsupport::WriteBytes(folder / "whole.bmp", RandomBmp(c, 8));
    // The second view is exactly as large as the picture and the third larger, so in both nothing
    // is cut away.
    for (const auto& [name, view] :
         {std::pair{"cut.bmp", c.view}, std::pair{"whole.bmp", QSize(333, 211)},
          std::pair{"whole.bmp", QSize(1000, 1000)}}) {
        SCOPED_TRACE(name);
        toolkit::detail::DecodeRequest request;
        request.view = view;
        const auto decoded = DecodeFile(folder / name, std::move(request));
        // Here DecodeFile without a view gives the expected picture, so the rows missing from the
        // cut file must be filled alike on both paths.
        QImage expected = toolkit::detail::DecodeFile(folder / name).pixels;
        expected = expected.copy(toolkit::detail::CentredVisiblePart(expected.size(), view, 2));
        ExpectSamePixels(decoded.pixels, expected);
    }
}

// --- stretching -----------------------------------------------------------------------------

QImage Filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// The cell at the origin is black, and a cell is white where its column and row numbers add up to
// an odd number.
QImage Checker(int width, int height, int cell) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

// One channel is enough for a grey, whose three channels are equal.
int Grey(QRgb pixel) { return qGreen(pixel); }

// The exact area average of one axis, in doubles: the source pixels destination pixel j takes
// and their weights (the nearest pixel alone where the axis enlarges).
std::vector<std::pair<int, double>> ExactTaps(double start, double length, int size, int dstLength,
                                              int j) {
    // Source pixels per destination pixel. Five pixels shrunk to two give 2.5: destination 0 takes
    // pixels 0 and 1 whole and half of pixel 2, and destination 1 the other half with pixels 3 and
    // 4.
    const double scale = length / dstLength;
    if (dstLength < length) {
        const double a = std::clamp(start + j * scale, 0.0, double(size));
        const double b = std::clamp(start + (j + 1) * scale, 0.0, double(size));
        std::vector<std::pair<int, double>> taps;
        for (int i = static_cast<int>(std::floor(a)); i < std::min(size, int(std::ceil(b))); ++i) {
            taps.emplace_back(i, std::min(b, i + 1.0) - std::max(a, double(i)));
        }
        // Clamping to the source can leave an interval with no pixel in it; the nearest pixel then
        // stands in, so the result is never empty.
        if (!taps.empty()) return taps;
    }
    // Samples at the centre of the destination pixel. Two pixels enlarged to four have a scale of
    // 0.5: j = 1 falls at 0.75 and takes pixel 0, j = 2 falls at 1.25 and takes pixel 1.
    const int nearest = std::clamp(int(std::floor(start + (j + 0.5) * scale)), 0, size - 1);
    return {{nearest, 1.0}};
}

TEST(StretchPixels, IsWithinOneLevelOfTheExactAreaAverageForEveryChannel) {
    std::mt19937 random(20240607);
    auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_Indexed8};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // The format changes with a period of three and the source rectangle below with one of
        // two, so each format meets both kinds of rectangle.
        const QImage::Format format = formats[round % 3];
        QImage source(uniform(1, 400), uniform(1, 300), QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const int alpha = format == QImage::Format_ARGB32 ? uniform(0, 255) : 255;
                source.setPixel(x, y,
                                qRgba(uniform(0, 255), uniform(0, 255), uniform(0, 255), alpha));
            }
        }
        // Reducing to 256 colours loses detail, so the expected values are computed from the
        // converted image and not from the random one.
        const QImage src = source.convertToFormat(format);
        // Averages have to be taken over premultiplied colours, or the hidden colour of a
        // transparent pixel would leak into its neighbours.
        const QImage reference = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The offset is at most 20 and the size at most 50, so the target stays within 70 x 70.
        // Nothing is clipped, and the result must have exactly the target's size.
        const QRect target(uniform(0, 20), uniform(0, 20), uniform(1, 50), uniform(1, 50));
        // The whole source, or a part of it that starts and ends inside pixels.
        const QRectF from = round % 2 ? QRectF(src.rect())
                                      : QRectF(src.width() * 0.13, src.height() * 0.21,
                                               src.width() * 0.7, src.height() * 0.6);
        const auto stretched = toolkit::detail::StretchPixels(QSize(70, 70), target, src, from);
        ASSERT_EQ(stretched.at, target.topLeft());
        ASSERT_EQ(stretched.pixels.size(), target.size());
        for (int j = 0; j < target.height(); ++j) {
            const auto rows = ExactTaps(from.y(), from.height(), src.height(), target.height(), j);
            for (int i = 0; i < target.width(); ++i) {
                const auto cols = ExactTaps(from.x(), from.width(), src.width(), target.width(), i);
                double sum[4] = {}, total = 0;
                for (const auto& [y, wy] : rows) {
                    for (const auto& [x, wx] : cols) {
                        const QRgb p = reference.pixel(x, y);
                        const double w = wx * wy;
                        sum[0] += w * qAlpha(p);
                        sum[1] += w * qRed(p);
                        sum[2] += w * qGreen(p);
                        sum[3] += w * qBlue(p);
                        total += w;
                    }
                }
                const QRgb got = stretched.pixels.pixel(i, j);
                const int channels[4] = {qAlpha(got), qRed(got), qGreen(got), qBlue(got)};
                for (int k = 0; k < 4; ++k) {
                    // Dividing by the total weight turns the sum into an average, whatever size
                    // the source area of this pixel has.
                    ASSERT_LE(std::abs(channels[k] - sum[k] / total), 1.0)
                        << "channel " << k << " at " << i << "," << j;
                }
            }
        }
    }
}

// Rounded weights that add up to slightly less or more than one would shift a plain colour by a
// level. The sizes cover strong shrinking, 71 columns to 70, and one axis enlarged while the other
// shrinks.
TEST(StretchPixels, APlainColourStaysExactlyItself) {
    for (const QSize size : {QSize(6000, 4000), QSize(71, 3), QSize(3, 997)}) {
        QImage plain(size, QImage::Format_RGB32);
        plain.fill(qRgb(0x12, 0xAB, 0xFE));
        const auto stretched = toolkit::detail::StretchPixels(
            QSize(70, 70), QRect(0, 0, 70, 46), plain, QRectF(0, 0, size.width(), size.height()));
        for (int y = 0; y < 46; ++y) {
            for (int x = 0; x < 70; ++x)
                ASSERT_EQ(stretched.pixels.pixel(x, y), qRgb(0x12, 0xAB, 0xFE));
        }
    }
}

TEST(StretchImage, ShrinkingAveragesThePixelsThatFallTogether) {
    QImage dst = Filled(3, 3, Qt::red);
    StretchImage(dst, QRect(1, 1, 1, 1), Checker(2, 2, 1), QRectF(0, 0, 2, 2));
    const QRgb middle = dst.pixel(1, 1);
    EXPECT_EQ(qRed(middle), qGreen(middle));
    EXPECT_EQ(qGreen(middle), qBlue(middle));
    // Two black and two white pixels average to 127.5, so rounding either way is accepted.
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
                // A destination pixel covers 10.7 stripes: five pairs that cancel out and 0.7 left
                // over. The grey therefore lies between 255 * 5 / 10.7 = 119 and 255 * 5.7 / 10.7
                // = 136, while point sampling would give 0 or 255.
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
            // Nearest pixel by centre: x = 8 falls at 3.89 and takes column 3, x = 9 falls at 4.34
            // and takes column 4, where the next cell begins.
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
    for (int x = 0; x < 70; ++x) {
        // Ten columns fall into each pixel, five black and five white, for 127.5. Any blue row
        // mixed in would change the green channel, so the edge at y = 35 is checked as well.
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
    // Two source columns go to two destination columns, so no averaging hides a shift by one.
    // Columns 0 and 3 lie outside the target and stay black.
    StretchImage(dst, QRect(1, 0, 2, 1), src, QRectF(2, 0, 2, 1));
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dst.pixel(1, 0), colours[2]);
    EXPECT_EQ(dst.pixel(2, 0), colours[3]);
    EXPECT_EQ(dst.pixel(3, 0), qRgb(0, 0, 0));

    // A source decoded at an eighth of its natural size maps the same way.
    QImage wide = Filled(80, 40, Qt::green);
    QImage canvas = Filled(70, 70, Qt::black);
    // The target covers rows 17 to 51, so rows 16 and 52 are the first ones outside it on either
    // side.
    StretchImage(canvas, QRect(0, 17, 70, 35), wide, QRectF(0, 0, 80, 40));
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
    // Each source pixel becomes two columns: 0 and 1 are opaque blue, 2 and 3 leave the background
    // as it was.
    EXPECT_EQ(dst.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(dst.pixel(2, 1), qRgb(0xF0, 0xF0, 0xF0));

    // Shrunk together, half covered: half way between the two.
    QImage one = Filled(1, 1, QColor(0xF0, 0xF0, 0xF0));
    StretchImage(one, QRect(0, 0, 1, 1), icon, QRectF(0, 0, 2, 1));
    // Half coverage over 0xF0 gives red 0 / 2 + 240 / 2 = 120, which is 0x78, and blue 255 / 2 +
    // 240 / 2 = 247.5.
    EXPECT_NEAR(qRed(one.pixel(0, 0)), 0x78, 2);
    EXPECT_NEAR(qBlue(one.pixel(0, 0)), (0xF0 + 0xFF) / 2.0, 2);
}

TEST(StretchImage, ReadsEveryPixelFormatTheDecoderGives) {
    // Black and white alone survive conversion to each of these formats unchanged, even to one bit
    // or to RGB16, so the results can be compared for equality.
    const QImage reference = Checker(40, 40, 5);
    const QImage::Format formats[] = {
        QImage::Format_RGB32,    QImage::Format_ARGB32,     QImage::Format_ARGB32_Premultiplied,
        QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Mono,
        QImage::Format_RGB888,   QImage::Format_RGB16};
    QImage expected = Filled(70, 70, Qt::red);
    StretchImage(expected, QRect(0, 0, 70, 70), reference, QRectF(0, 0, 40, 40));
    // 40 to 70 enlarges and 40 to 13 shrinks, so each format goes through both kinds of sampling.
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
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dst.pixel(1, 0), qRgb(0, 0, 0));
    // Destination x = 2 lies 6.5 into the rectangle, which is 3.25 in the source: column 3 of row
    // 2, a white cell. The rectangle runs from -4 to 7, so x = 8 is already outside.
    EXPECT_EQ(dst.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(dst.pixel(7, 0), qRgb(255, 255, 255));
    EXPECT_EQ(dst.pixel(8, 0), qRgb(255, 0, 0)) << "right of the rectangle";
    EXPECT_EQ(dst.pixel(0, 8), qRgb(255, 0, 0)) << "below the rectangle";

    // Nothing to draw: no change, no fault.
    const QImage before = dst;
    // The four calls are a target wholly outside, a target without width, a null source image and
    // an empty source rectangle.
    StretchImage(dst, QRect(20, 20, 5, 5), src, QRectF(0, 0, 8, 8));
    StretchImage(dst, QRect(0, 0, 0, 5), src, QRectF(0, 0, 8, 8));
    StretchImage(dst, QRect(0, 0, 5, 5), QImage(), QRectF(0, 0, 8, 8));
    StretchImage(dst, QRect(0, 0, 5, 5), src, QRectF(0, 0, 0, 0));
    EXPECT_EQ(dst, before);
}

}  // namespace
