/*
 * Writes JPEG files with libjpeg in many layouts, decodes them through DecodeFile or DecodeJpeg,
 * and compares the pixels with a reference: Qt's reader, libjpeg called directly, or the same
 * decoder asked in another way. Detailed draws the scene, WriteJpeg encodes it, and helpers cut or
 * patch the bytes before Write stores them in a temporary folder. The DecodeRequest then selects
 * scale, view, buffers and cancellation, and StopAt raises the stop flag at an exact read or
 * progress report. Two decodes of one picture must agree exactly; only the comparison with the
 * source scene allows a tolerance.
 */
#include "picture/internal/jpeg_decode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "picture/internal/coefficient_pool.h"
#include "picture/internal/decode.h"
#include "picture/internal/jpeg_session.h"
#include "support/fixtures.h"
#include "toolkit/host/error.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#endif

namespace {

using testsupport::TempFolder;
using toolkit::detail::CentredVisiblePart;
using toolkit::detail::DecodeFile;
using toolkit::detail::DecodeRequest;
using toolkit::detail::JpegSteps;

// Gradients, a grid of hard edges and a mark in one corner: a pixel out of place, a row
// missing or a turned picture all show.
QImage Detailed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Cells of 7 x 5 pixels do not line up with JPEG's 8 x 8 blocks, so the hard edges
            // fall at changing places within the blocks.
            const bool grid = (x / 7 + y / 5) % 2;
            const bool mark = x < width / 4 && y < height / 4;
            image.setPixel(
                x, y, qRgb(mark ? 250 : (x * 255) / width, grid ? 200 : 40, (y * 255) / height));
        }
    }
    return image;
}

// One way of encoding a picture, handed to WriteJpeg. With JCS_YCbCr the defaults give baseline
// 4:2:0, since libjpeg leaves the two chroma components at 1 x 1. The tests fill it by position,
// so the order of the members matters.
struct Layout {
    const char* name;
    J_COLOR_SPACE stored;
    int h = 2, v = 2;  // the first component's sampling
    bool progressive = false;
    // Rows of MCUs between restart markers, 0 for none.
    int restartRows = 0;
    bool arithmetic = false;
    // Not null: the progressive file's scans, in place of libjpeg's simple progression.
    const jpeg_scan_info* script = nullptr;
    int scriptScans = 0;
};

// An EXIF segment with nothing but the orientation tag.
std::vector<JOCTET> ExifOrientation(int orientation) {
    // Big-endian with one entry: tag 0x0112, type 3 (SHORT), count 1. The value fills the first
    // two of its four bytes, hence one 0 before the orientation and two after it; the last four
    // bytes say that no further directory follows.
    return {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 0x2A, 0, 0, 0,
            8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,    1, 0, static_cast<JOCTET>(orientation),
            0,   0,   0,   0,    0,    0};
}

// The picture as libjpeg writes it in the given layout; CMYK and YCCK hold Adobe's inverted
// values, as Photoshop writes them.
QByteArray WriteJpeg(const QImage& rgb, const Layout& layout, int orientation = 0) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(rgb.width());
    c.image_height = static_cast<JDIMENSION>(rgb.height());
    const bool cmyk = layout.stored == JCS_CMYK || layout.stored == JCS_YCCK;
    const bool grey = layout.stored == JCS_GRAYSCALE;
    c.in_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    c.input_components = cmyk ? 4 : grey ? 1 : 3;
    // The order of these calls matters to libjpeg: the input colour space is set before the
    // defaults, which depend on it, and the stored one after them. The sampling factors come later
    // still, because jpeg_set_colorspace overwrites them.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, layout.stored);
    jpeg_set_quality(&c, 92, TRUE);
    if (!grey) {
        c.comp_info[0].h_samp_factor = layout.h;
        c.comp_info[0].v_samp_factor = layout.v;
    }
    if (layout.progressive) jpeg_simple_progression(&c);
    // Replaces the script that jpeg_simple_progression has just installed, so it has to come after
    // that call.
    if (layout.script) {
        c.scan_info = layout.script;
        c.num_scans = layout.scriptScans;
    }
    c.arith_code = layout.arithmetic ? TRUE : FALSE;
    c.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&c, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first row.
    if (orientation) {
        const auto exif = ExifOrientation(orientation);
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<size_t>(rgb.width()) * c.input_components);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            JSAMPLE* o = row.data() + static_cast<std::ptrdiff_t>(x) * c.input_components;
            if (grey) {
                o[0] = static_cast<JSAMPLE>(qGray(p));
            } else if (cmyk) {
                // The largest channel becomes K and the others are scaled up by it, so that
                // channel * K / 255 gives the colour back. (100, 200, 50) is stored as 127, 255,
                // 63, 200, and 127 * 200 / 255 is 99. The 1 keeps black from dividing by zero.
                const int k = std::max({qRed(p), qGreen(p), qBlue(p), 1});
                o[0] = static_cast<JSAMPLE>(qRed(p) * 255 / k);
                o[1] = static_cast<JSAMPLE>(qGreen(p) * 255 / k);
                o[2] = static_cast<JSAMPLE>(qBlue(p) * 255 / k);
                o[3] = static_cast<JSAMPLE>(k);
            } else {
                o[0] = static_cast<JSAMPLE>(qRed(p));
                o[1] = static_cast<JSAMPLE>(qGreen(p));
                o[2] = static_cast<JSAMPLE>(qBlue(p));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // Copied before the buffer goes: jpeg_mem_dest allocated it because out was null, and
    // destroying the compressor does not free it.
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// What Qt's own reader makes of the bytes: the same library underneath, the reference.
QImage QtDecode(const QByteArray& bytes, QSize scaledSize = {}) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Off by default in QImageReader; without it the turned files would come out as they are
    // stored.
    reader.setAutoTransform(true);
    if (scaledSize.isValid()) reader.setScaledSize(scaledSize);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

std::filesystem::path Write(const TempFolder& folder, const std::string& name,
                            const QByteArray& bytes) {
    auto path = folder / name;
    testsupport::WriteBytes(path, bytes.toStdString());
    return path;
}

// QImage's comparison treats images of different formats as unequal, so a decode that may be grey
// is brought to the common format first.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// CropCase picks a layout by its index here, and several tests take kLayouts[0] as the plain
// baseline 4:2:0 file, so a new layout belongs at the end. The names become gtest parameter names:
// letters, digits and underscores, without repeats.
const Layout kLayouts[] = {
    {"h2v2", JCS_YCbCr},
    {"h2v1", JCS_YCbCr, 2, 1},
    {"h1v2", JCS_YCbCr, 1, 2},
    {"h1v1", JCS_YCbCr, 1, 1},
    {"grey", JCS_GRAYSCALE},
    {"progressive", JCS_YCbCr, 2, 2, true},
    {"progressive_grey", JCS_GRAYSCALE, 1, 1, true},
    {"restarts", JCS_YCbCr, 2, 2, false, 3},
    {"cmyk", JCS_CMYK, 1, 1},
    {"ycck", JCS_YCCK, 2, 2},
};

class JpegLayouts : public testing::TestWithParam<Layout> {};

TEST_P(JpegLayouts, DecodeAsQtsReaderDoesWholeAndAtAnEighth) {
    const Layout layout = GetParam();
    TempFolder folder;
    const QImage source = Detailed(800, 600);
    const QByteArray bytes = WriteJpeg(source, layout);
    const auto path = Write(folder, "a.jpg", bytes);

    const auto whole = DecodeFile(path);
    EXPECT_EQ(Rgb(whole.pixels), QtDecode(bytes));
    EXPECT_EQ(whole.area, QRectF(0, 0, 800, 600));
    // Within what JPEG keeps of it: CMYK's inversion and every colour space read right.
    const QImage pixels = Rgb(whole.pixels);
    // Each point is the middle of a 7 x 5 cell, 3 pixels in and 2 down, where the blur from the
    // hard edges is least: 402 is 57 * 7 + 3 and 302 is 60 * 5 + 2. The first one also lies inside
    // the corner mark.
    for (const QPoint at : {QPoint(24, 22), QPoint(402, 302), QPoint(787, 587)}) {  // inside cells
        const QRgb want =
            layout.stored == JCS_GRAYSCALE
                ? qRgb(qGray(source.pixel(at)), qGray(source.pixel(at)), qGray(source.pixel(at)))
                : source.pixel(at);
        const QRgb got = pixels.pixel(at);
        EXPECT_NEAR(qRed(got), qRed(want), 40) << at.x();
        EXPECT_NEAR(qGreen(got), qGreen(want), 40) << at.x();
        EXPECT_NEAR(qBlue(got), qBlue(want), 40) << at.x();
    }

    // 800 x 600 at 1/8 is 100 x 75 exactly: the same decode as Qt's for that size.
    const auto eighth = DecodeFile(path, 70);
    EXPECT_EQ(eighth.pixels.size(), QSize(100, 75));
    EXPECT_EQ(QSize(eighth.naturalWidth, eighth.naturalHeight), QSize(800, 600));
    EXPECT_EQ(Rgb(eighth.pixels), QtDecode(bytes, QSize(100, 75)));
}

INSTANTIATE_TEST_SUITE_P(Layouts, JpegLayouts, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegOrientation, EveryTurnStandsAsQtStandsIt) {
    TempFolder folder;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray bytes = WriteJpeg(Detailed(800, 600), kLayouts[0], orientation);
        const auto path = Write(folder, "turned.jpg", bytes);
        // Orientations 5 to 8 include a quarter turn, which swaps width and height.
        const bool quarter = orientation >= 5;
        const QSize upright = quarter ? QSize(600, 800) : QSize(800, 600);

        const auto whole = DecodeFile(path);
        EXPECT_EQ(QSize(whole.naturalWidth, whole.naturalHeight), upright);
        EXPECT_EQ(Rgb(whole.pixels), QtDecode(bytes));

        const auto eighth = DecodeFile(path, 70);
        EXPECT_EQ(QSize(eighth.naturalWidth, eighth.naturalHeight), upright);
        EXPECT_EQ(Rgb(eighth.pixels), QtDecode(bytes, QSize(100, 75)));  // Qt's size is stored
        // The area is given in pixels of the full upright picture, whatever the scale of the
        // decode.
        EXPECT_EQ(eighth.area, QRectF(QPointF(0, 0), QSizeF(upright)));
    }
}

TEST(JpegOrientation, AnEighthThatDoesNotDivideMapsItsLastPartialPixelOutward) {
    // 1001 wide at 1/8: 126 pixels for 125.125; turned or mirrored, the partial one comes first.
    TempFolder folder;
    const auto path = Write(folder, "odd.jpg", WriteJpeg(Detailed(1001, 667), kLayouts[0], 2));
    const auto eighth = DecodeFile(path, 70);
    EXPECT_EQ(eighth.pixels.size(), QSize(126, 84));
    // 126 pixels of 8 cover 1008, which is 7 more than the picture has. Orientation 2 mirrors left
    // to right, so the surplus lies left of the picture and the area starts at -7. Vertically
    // nothing is mirrored: 84 rows cover 672, and the 5 surplus rows hang below the 667.
    EXPECT_DOUBLE_EQ(eighth.area.left(), 1001 - 1008.0);
    EXPECT_DOUBLE_EQ(eighth.area.right(), 1001.0);
    EXPECT_DOUBLE_EQ(eighth.area.top(), 0);
    EXPECT_DOUBLE_EQ(eighth.area.height(), 672);
}

// The layout is an index into kLayouts, the orientation an EXIF value from 1 to 8, and the view is
// measured on the upright picture.
struct CropCase {
    int layout;
    int orientation;
    QSize view;
};

class JpegCrop : public testing::TestWithParam<CropCase> {};

// A crop is harder than it looks for subsampled files: libjpeg's smooth upsampling mixes
// neighbouring chroma samples, so the pixels along the cut can depend on samples outside it. The
// whole decode of the same file is therefore the reference for every pixel.
TEST_P(JpegCrop, AViewLargerPictureDecodesOnlyItsVisibleCentreWithTheSamePixels) {
    const CropCase c = GetParam();
    TempFolder folder;
    const auto path =
        Write(folder, "big.jpg", WriteJpeg(Detailed(333, 251), kLayouts[c.layout], c.orientation));
    const auto whole = DecodeFile(path);
    DecodeRequest request;
    request.view = c.view;
    const auto part = DecodeFile(path, std::move(request));

    const QSize natural(whole.naturalWidth, whole.naturalHeight);
    EXPECT_EQ(QSize(part.naturalWidth, part.naturalHeight), natural);
    // Worked out on the upright size, so for orientation 6 this is a part of a 251 x 333 picture
    // although the file stores 333 x 251.
    const QRect shown = CentredVisiblePart(natural, c.view, 2);
    EXPECT_EQ(part.area, QRectF(shown));
    EXPECT_EQ(part.pixels.size(), shown.size());
    EXPECT_EQ(Rgb(part.pixels), Rgb(whole.pixels.copy(shown)));
}

INSTANTIATE_TEST_SUITE_P(
    Views, JpegCrop,
    testing::Values(CropCase{0, 1, {100, 80}}, CropCase{0, 6, {100, 80}}, CropCase{0, 8, {100, 80}},
                    CropCase{0, 3, {101, 81}}, CropCase{0, 2, {100, 80}}, CropCase{0, 5, {100, 80}},
                    CropCase{0, 7, {100, 80}}, CropCase{0, 4, {100, 80}},
                    CropCase{1, 1, {64, 300}},  // narrower only: every row, some columns
                    CropCase{2, 1, {400, 64}},  // lower only: every column, some rows
                    CropCase{3, 6, {91, 77}}, CropCase{4, 1, {100, 80}}, CropCase{5, 1, {100, 80}},
                    CropCase{7, 1, {100, 80}}, CropCase{8, 1, {100, 80}}, CropCase{9, 6, {100, 80}},
                    CropCase{0, 1, {105, 87}},  // the crop starts on a block's edge
                    CropCase{0, 2, {105, 87}}, CropCase{0, 6, {105, 87}},
                    CropCase{0, 1, {333, 251}},      // just fits: whole
                    CropCase{0, 1, {1000, 1000}}));  // smaller than the view: whole

// The file with only its first `scans` scans, then its end marker; or cut `cut` bytes into the
// next scan instead.
QByteArray FirstScans(const QByteArray& jpeg, int scans, int cut = 0) {
    int seen = 0;
    // Starts behind the start-of-image marker. In compressed data 0xFF is followed by a zero or by
    // a restart marker's code, so the pair 0xFF 0xDA does not turn up there by chance.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i) {
        // The count rises only when a scan start is met. With scans = 2 the loop stops at the
        // third start, so the file must hold at least one scan more than are kept.
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == 0xDA && seen++ == scans) {
            // The cut is counted from the next scan's marker, and no end marker follows it, so the
            // decoder runs out of data in the middle of that scan.
            return cut > 0 ? jpeg.left(i + cut) : jpeg.left(i) + QByteArray("\xFF\xD9", 2);
        }
    }
    ADD_FAILURE() << "fewer than " << scans + 1 << " scans";
    return jpeg;
}

// The progressive files the decoders treat apart: Huffman-coded 4:2:0, and arithmetic-coded.
const Layout kProgressive{"progressive", JCS_YCbCr, 2, 2, true};
const Layout kArithmetic{"progressive, arithmetic", JCS_YCbCr, 2, 2, true, 0, true};

// For a file short of scans, libjpeg estimates the missing coefficients of a block from the DC
// values of the blocks around it. A view must give the same estimate at its edges, where some of
// those neighbours lie outside the crop. The cases vary coding, sampling and orientation, and the
// complete file serves as the control.
TEST(JpegCrop, AProgressiveFileMissingItsLaterScansShowsTheSamePixelsInAnyView) {
    TempFolder folder;
    const QImage scene = Detailed(1200, 700);
    Layout grey{"progressive grey", JCS_GRAYSCALE, 1, 1, true};
    Layout h1v1{"progressive 4:4:4", JCS_YCbCr, 1, 1, true};
    struct Case {
        const char* what;
        QByteArray file;
    };
    const QByteArray whole = WriteJpeg(scene, kProgressive);
    const Case cases[] = {
        {"its first scan", FirstScans(whole, 1)},
        {"its first two scans", FirstScans(whole, 2)},
        {"cut inside its third scan", FirstScans(whole, 2, 3000)},
        {"arithmetic-coded, two scans", FirstScans(WriteJpeg(scene, kArithmetic), 2)},
        {"grey, two scans", FirstScans(WriteJpeg(scene, grey), 2)},
        {"4:4:4, two scans", FirstScans(WriteJpeg(scene, h1v1), 2)},
        {"turned, two scans", FirstScans(WriteJpeg(scene, kProgressive, 6), 2)},
        {"complete", whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "scans.jpg", c.file);
        const QImage reference = Rgb(DecodeFile(path).pixels);
        for (const QSize view :
             {QSize(640, 480), QSize(333, 251), QSize(100, 600), QSize(1100, 60), QSize(7, 5)}) {
            SCOPED_TRACE(testing::PrintToString(view.width()) + "x" +
                         testing::PrintToString(view.height()));
            DecodeRequest request;
            request.view = view;
            const auto part = DecodeFile(path, std::move(request));
            const QRect shown = part.area.toRect();
            // toRect rounds, so this makes sure that the area really was made of whole pixels
            // before it is used to cut the reference.
            ASSERT_EQ(QRectF(shown), part.area);
            const QImage expected = reference.copy(shown);
            const QImage got = Rgb(part.pixels);
            // Counted rather than compared as images, so that a failure tells how many pixels
            // differ.
            int differing = 0;
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x)
                    differing += got.pixel(x, y) != expected.pixel(x, y);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(JpegCoefficients, APoolsMemoryGivesThePixelsLibjpegsOwnGives) {
    TempFolder folder;
    const QImage scene = Detailed(1200, 700);
    Layout h2v1 = kProgressive;
    // One row of chroma for each row of luma: 4:2:2 in place of 4:2:0.
    h2v1.v = 1;
    const QByteArray whole = WriteJpeg(scene, kProgressive);
    struct Case {
        const char* what;
        QByteArray file;
    };
    // A file short of scans is smoothed from its neighbouring blocks, which reads the rows
    // around the one drawn.
    const Case cases[] = {
        {"complete", whole},
        {"its first two scans", FirstScans(whole, 2)},
        {"cut inside its third scan", FirstScans(whole, 2, 3000)},
        {"arithmetic-coded", WriteJpeg(scene, kArithmetic)},
        {"4:2:2, turned", WriteJpeg(scene, h2v1, 6)},
        {"grey", WriteJpeg(scene, {"grey", JCS_GRAYSCALE, 1, 1, true})},
        {"baseline", WriteJpeg(scene, kLayouts[0])},
    };
    // One pool serves the cases and scales in turn, so a decode may get memory that held another
    // file's coefficients, and leftovers would show as wrong pixels. 64LL << 20 is 64 MiB. The
    // 4:2:0 scene needs about 2.5 MB: 1200 x 704 luma and twice 600 x 352 chroma coefficients, 2
    // bytes each.
    toolkit::detail::CoefficientPool pool(1, 64LL << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "scans.jpg", c.file);
        for (const int side : {0, 70, 300}) {
            SCOPED_TRACE(side);
            DecodeRequest own;
            own.coverSide = side;
            // Copied while own is still intact; further down it is moved from.
            DecodeRequest pooled = own;
            pooled.coefficients = &pool;
            const auto expected = DecodeFile(path, std::move(own));
            const auto got = DecodeFile(path, std::move(pooled));
            EXPECT_EQ(Rgb(got.pixels), Rgb(expected.pixels));
            EXPECT_EQ(got.area, expected.area);
        }
    }
    // The progressive files took their coefficients from the pool; one buffer is kept.
    EXPECT_GT(pool.Mapped(), 0U);
}

TEST(JpegDecode, ADecodeNoLongerWantedStopsWhereverItIs) {
    TempFolder folder;
    const QImage scene = Detailed(1200, 700);
    struct Case {
        const char* what;
        QByteArray file;
        QSize view;
    };
    // Reading every scan before the first row, skipping the rows above a view, and in the rows.
    const Case cases[] = {
        {"progressive", WriteJpeg(scene, kProgressive), {}},
        {"progressive, arithmetic-coded", WriteJpeg(scene, kArithmetic), {}},
        {"a view's centre", WriteJpeg(scene, kLayouts[0]), {7, 5}},
        {"whole", WriteJpeg(scene, kLayouts[0]), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "stop.jpg", c.file);
        // Raised before the decode begins, so this shows only that each of these paths looks at
        // the flag. Where exactly a decode ends is pinned down by the JpegStop tests.
        const std::atomic<bool> stop{true};
        DecodeRequest request;
        request.view = c.view;
        request.cancel = &stop;
        EXPECT_THROW(DecodeFile(path, std::move(request)), toolkit::detail::Abandoned);
        // Not stopped, the same file decodes whole.
        DecodeRequest wanted;
        wanted.view = c.view;
        EXPECT_FALSE(DecodeFile(path, std::move(wanted)).pixels.isNull());
    }
}

TEST(JpegDecode, AFileCutInTheMiddleOfItsRowsShowsWhatItHasAsQtDoes) {
    TempFolder folder;
    QByteArray bytes = WriteJpeg(Detailed(400, 300), kLayouts[0]);
    // Half of the bytes end inside the only scan. libjpeg takes that as a warning, not an error,
    // and fills in the rest, so the picture keeps its full size.
    bytes.truncate(bytes.size() / 2);
    const auto path = Write(folder, "cut.jpg", bytes);
    const auto decoded = DecodeFile(path);
    ASSERT_EQ(decoded.pixels.size(), QSize(400, 300));
    EXPECT_EQ(Rgb(decoded.pixels), QtDecode(bytes));
}

TEST(JpegDecode, ReusesABufferOfTheSameSizeAndTakesNoOther) {
    TempFolder folder;
    const auto path = Write(folder, "a.jpg", WriteJpeg(Detailed(200, 100), kLayouts[0]));
    DecodeRequest fits;
    fits.reuse = QImage(200, 100, QImage::Format_RGB32);
    // Noted before the request is moved away; finding the same address afterwards proves that the
    // pixels were written in place. The move matters as well: QImage shares its data, and a second
    // reference kept here would make a write detach to new memory.
    const uchar* bits = fits.reuse.constBits();
    const auto into = DecodeFile(path, std::move(fits));
    EXPECT_EQ(into.pixels.constBits(), bits);
    EXPECT_EQ(into.pixels, DecodeFile(path).pixels);

    DecodeRequest other;
    // One column short, so the pixels have to go into a buffer of the right size instead.
    other.reuse = QImage(199, 100, QImage::Format_RGB32);
    const auto fresh = DecodeFile(path, std::move(other));
    EXPECT_EQ(fresh.pixels, DecodeFile(path).pixels);
}

// A marker segment: the marker, the length that counts its own two bytes, the payload.
QByteArray Segment(int marker, const QByteArray& payload) {
    // The field has 16 bits, high byte first, so the payload may hold at most 65533 bytes. Six
    // bytes of payload give a length of 00 08.
    const auto length = payload.size() + 2;
    QByteArray segment("\xFF", 1);
    segment += static_cast<char>(marker);
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return segment + payload;
}

// Where the file's n-th start-of-scan marker stands, counted from 0.
qsizetype ScanStart(const QByteArray& jpeg, int n) {
    // The number counts down only at a scan start, so n = 1 passes over the first and returns the
    // second. With too few scans the test is marked as failed and the size comes back, which still
    // is a valid argument for left().
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == 0xDA && n-- == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "too few scans";
    return jpeg.size();
}

// The JPEG decoder on the file, `steps` told of its every read and progress report.
toolkit::detail::Decoded DecodeWithSteps(const std::filesystem::path& path, DecodeRequest request,
                                         const JpegSteps& steps) {
    // Closes the file on every way out, including the Abandoned exception that the stop tests
    // expect.
    struct Opened {
        int fd;
        ~Opened() { ::close(fd); }
    } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    // EXPECT and not ASSERT: gtest's fatal checks return without a value, which a function with a
    // result does not allow.
    EXPECT_GE(file.fd, 0);
    return toolkit::detail::DecodeJpeg(file.fd, request, &steps);
}

// Counts the decode's reads and progress reports, and sets its stop flag at the chosen one.
struct StopAt {
    int read = 0;      // > 0: at this read
    int progress = 0;  // > 0: at this report
    int reads = 0;
    int reports = 0;
    std::atomic<bool> stop{false};
    JpegSteps steps{[this] {
                        if (++reads == read) stop = true;
                    },
                    [this] {
                        if (++reports == progress) stop = true;
                    }};
    DecodeRequest Request(int side = 0) {
        DecodeRequest request;
        request.coverSide = side;
        request.cancel = &stop;
        return request;
    }
};

TEST(JpegStop, AStopAtTheReadThatStartsAnApp1AfterAScanEndsTheDecodeAtThatRead) {
    // The APP1's length bytes are the first of the second 64 KiB read.
    TempFolder folder;
    const QByteArray jpeg = WriteJpeg(Detailed(600, 400), kProgressive);
    const qsizetype secondScan = ScanStart(jpeg, 1);
    // A comment segment (0xFE) fills the gap: its 4 header bytes and app1 - secondScan - 4 bytes
    // of payload end exactly at 65534. The two marker bytes of the APP1 are then the last of the
    // first 64 KiB, and its length opens the next read.
    const qsizetype app1 = 64 * 1024 - 2;
    // Otherwise the filler's length would be zero or negative.
    ASSERT_LT(secondScan + 4, app1);
    const QByteArray file =
        jpeg.left(secondScan) + Segment(0xFE, QByteArray(app1 - secondScan - 4, 'c')) +
        Segment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(40, 'x')) + jpeg.mid(secondScan);
    ASSERT_EQ(file.mid(app1, 2), QByteArray("\xFF\xE1", 2));
    const auto path = Write(folder, "app1.jpg", file);
    for (const int side : {0, 70}) {
        SCOPED_TRACE(side);
        StopAt at;
        at.read = 2;
        EXPECT_THROW(DecodeWithSteps(path, at.Request(side), at.steps), toolkit::detail::Abandoned);
        // Exactly 2: a third read would mean that the decoder went on after the flag was raised in
        // the second.
        EXPECT_EQ(at.reads, 2);
        // Not stopped, it is the picture without the two segments.
        EXPECT_EQ(Rgb(DecodeFile(path, side).pixels),
                  Rgb(DecodeFile(Write(folder, "plain.jpg", jpeg), side).pixels));
    }
}

TEST(JpegStop, AStopAtAnyProgressReportEndsTheDecodeAtThatReport) {
    TempFolder folder;
    const QImage scene = Detailed(1200, 700);
    struct Case {
        const char* what;
        QByteArray file;
        int side;
    };
    const Case cases[] = {
        {"progressive", WriteJpeg(scene, kProgressive), 0},
        {"progressive, at an eighth", WriteJpeg(scene, kProgressive), 70},
        {"progressive, arithmetic-coded", WriteJpeg(scene, kArithmetic), 0},
        {"baseline", WriteJpeg(scene, kLayouts[0]), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "stop.jpg", c.file);
        // A run that is never stopped counts the reports first, and the places to stop are taken
        // from that number: the first, the second, the middle and the last. This relies on the
        // same file and scale giving the same reports each time.
        StopAt count;
        const QImage whole = DecodeWithSteps(path, count.Request(c.side), count.steps).pixels;
        ASSERT_GT(count.reports, 3);
        for (const int at : {1, 2, count.reports / 2, count.reports}) {
            SCOPED_TRACE(at);
            StopAt stop;
            stop.progress = at;
            EXPECT_THROW(DecodeWithSteps(path, stop.Request(c.side), stop.steps),
                         toolkit::detail::Abandoned);
            EXPECT_EQ(stop.reports, at);
            // A stopped decode may have read less than the full one, but not more.
            EXPECT_LE(stop.reads, count.reads);
        }
        EXPECT_FALSE(whole.isNull());
    }
}

// A progressive grey file of `scans` scans over a frame of this size: one DC scan, then empty
// scans of the first band of AC coefficients, again and again, and the end marker.
QByteArray EmptyScans(int width, int height, int scans) {
    // The small file lends its tables, frame header and DC scan. libjpeg writes a scan's Huffman
    // table just before that scan, so what precedes the second scan start already holds the AC
    // table that the empty scans refer to.
    const QByteArray small = WriteJpeg(Detailed(16, 16), {"grey", JCS_GRAYSCALE, 1, 1, true});
    QByteArray file = small.left(ScanStart(small, 1));
    const qsizetype frame = file.indexOf("\xFF\xC2");
    // Behind the marker come two bytes of length and one of precision, then height and width, high
    // byte first: 8192 is 20 00. Both must fit in 16 bits. After them stand the number of
    // components and, at 10, the identifier that the scans must repeat.
    file[frame + 5] = static_cast<char>(height >> 8);
    file[frame + 6] = static_cast<char>(height & 0xFF);
    file[frame + 7] = static_cast<char>(width >> 8);
    file[frame + 8] = static_cast<char>(width & 0xFF);
    const char component = file[frame + 10];
    // One component, AC table 0, coefficients 1 to 63, no approximation.
    const QByteArray empty =
        Segment(0xDA, QByteArray(1, '\x01') + component + QByteArray("\x00\x01\x3F\x00", 4));
    // The DC scan is the first, so one fewer is added. An empty scan takes 10 bytes: 6000 scans
    // make a file of about 60 KB, yet each covers the 1024 x 1024 blocks of an 8192 x 8192 frame.
    for (int i = 1; i < scans; ++i) file += empty;
    return file + QByteArray("\xFF\xD9", 2);
}

TEST(JpegScans, AFileOfMoreScansThanAnyPictureNeedsIsNoPictureAndEndsQuickly) {
    TempFolder folder;
    struct Case {
        const char* what;
        QByteArray file;
        bool opens;
    };
    const Case cases[] = {
        {"thousands of empty scans over a large frame", EmptyScans(8192, 8192, 6000), false},
        {"one scan too many", EmptyScans(64, 64, toolkit::detail::kMaxScans + 1), false},
        {"as many scans as a file may hold", EmptyScans(64, 64, toolkit::detail::kMaxScans), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "scans.jpg", c.file);
        for (const int side : {0, 70}) {
            SCOPED_TRACE(side);
            // Neither stopping point is set, so nothing interrupts the decode and a refusal has to
            // come from the decoder itself.
            StopAt count;
            if (c.opens) {
                EXPECT_FALSE(
                    DecodeWithSteps(path, count.Request(side), count.steps).pixels.isNull());
                continue;
            }
            try {
                DecodeWithSteps(path, count.Request(side), count.steps);
                ADD_FAILURE() << "decoded";
            } catch (const toolkit::Error& error) {
                // The message is compared as well, so that a failure for some other reason does
                // not pass as the refusal.
                EXPECT_STREQ(error.what(), toolkit::detail::kNotAPicture);
            }
        }
    }
}

// The file decoded whole at 1/8 by libjpeg alone, every scan read: what the program's own
// thumbnails must match.
QImage LibjpegEighth(const QByteArray& bytes) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    // Set after jpeg_std_error, which fills in every handler. It silences the warnings that files
    // cut short give rise to; a real error still ends the process, as is libjpeg's default.
    errors.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&c);
    // Reads straight from the bytes without a copy, so they have to live until the decompressor is
    // done.
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    const bool grey = c.jpeg_color_space == JCS_GRAYSCALE;
    // B, G, R and a filler byte are how Format_RGB32 lies in memory on a little-endian machine, so
    // the rows can be written straight into the image.
    c.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    c.scale_num = 1;
    c.scale_denom = 8;
    // The output size is settled here from the scale, rounded up (1001 / 8 gives 126), so the
    // image can only be created afterwards.
    jpeg_start_decompress(&c);
    QImage image(static_cast<int>(c.output_width), static_cast<int>(c.output_height),
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(c.output_scanline));
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return image;
}

// Only DC coefficients, in one scan.
const jpeg_scan_info kDcOnly[] = {{3, {0, 1, 2}, 0, 0, 0, 0}};
// Luma's AC before its DC is refined, chroma's AC in two bands and two passes each.
const jpeg_scan_info kInterleavedRefinements[] = {
    {3, {0, 1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 0},  {1, {1}, 1, 9, 0, 1}, {1, {2}, 1, 63, 0, 0},
    {3, {0, 1, 2}, 0, 0, 1, 0}, {1, {1}, 10, 63, 0, 0}, {1, {1}, 1, 9, 1, 0},
};

// At 1/8 libjpeg draws a block of a component at full resolution as one pixel, from its DC
// coefficient alone. The chroma of 4:2:0 gets 2 x 2 pixels for each block instead and so needs
// some AC coefficients too, which is why the cases go through the samplings. Equal pixels show
// that nothing needed was left out, and coefficientBytes shows whether less was held.
TEST(JpegEighth, AProgressiveThumbnailReadsOnlyTheScansItNeedsForTheSamePixels) {
    TempFolder folder;
    const QImage scene = Detailed(1200, 700);
    Layout h2v1 = kProgressive;
    h2v1.v = 1;
    Layout h1v1 = kProgressive;
    h1v1.h = h1v1.v = 1;
    Layout h1v2 = kProgressive;
    h1v2.h = 1;
    Layout h4v1 = kProgressive;
    h4v1.h = 4;
    h4v1.v = 1;
    const Layout grey{"grey", JCS_GRAYSCALE, 1, 1, true};
    Layout arithmetic444 = kArithmetic;
    arithmetic444.h = arithmetic444.v = 1;
    Layout restarts = kProgressive;
    restarts.restartRows = 1;
    Layout restarts422 = h2v1;
    restarts422.restartRows = 2;
    Layout dcOnly = kProgressive;
    dcOnly.script = kDcOnly;
    dcOnly.scriptScans = 1;
    Layout refinements = h2v1;
    // The DC loses its last bit in the first scan and gets it back only in the fifth, with AC
    // scans between, so a reader cannot stop at the first AC scan. Component 1 receives
    // coefficients 1 to 9 in the third scan, 10 to 63 in the sixth and the last bit of 1 to 9 in
    // the seventh.
    refinements.script = kInterleavedRefinements;
    refinements.scriptScans = static_cast<int>(std::size(kInterleavedRefinements));
    const QByteArray whole = WriteJpeg(scene, kProgressive);
    struct Case {
        const char* what;
        QByteArray file;
        bool shortened;  // read without the scans the thumbnail does not need
        int orientation = 1;
    };
    const Case cases[] = {
        {"4:2:0", whole, true},
        {"4:2:2", WriteJpeg(scene, h2v1), true},
        {"4:4:4", WriteJpeg(scene, h1v1), true},
        {"4:4:0", WriteJpeg(scene, h1v2), true},
        {"4:1:1", WriteJpeg(scene, h4v1), true},
        {"grey", WriteJpeg(scene, grey), true},
        {"arithmetic-coded 4:2:0", WriteJpeg(scene, kArithmetic), true},
        {"arithmetic-coded 4:4:4", WriteJpeg(scene, arithmetic444), true},
        {"restart markers, 4:2:0", WriteJpeg(scene, restarts), true},
        {"restart markers, 4:2:2", WriteJpeg(scene, restarts422), true},
        {"AC before the DC is refined", WriteJpeg(scene, refinements), true},
        {"turned by its EXIF", WriteJpeg(scene, h2v1, 6), true, 6},
        {"odd size, 4:2:0", WriteJpeg(Detailed(1001, 667), kProgressive), true},
        {"odd size, 4:4:4", WriteJpeg(Detailed(333, 251), h1v1), true},
        {"only DC coefficients", WriteJpeg(scene, dcOnly), false},
        {"its first three scans", FirstScans(whole, 3), false},
        {"cut inside its third scan", FirstScans(whole, 2, 3000), false},
        {"baseline", WriteJpeg(scene, kLayouts[0]), false},
    };
    toolkit::detail::CoefficientPool pool(1, 256LL << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "eighth.jpg", c.file);
        QImage expected = Rgb(LibjpegEighth(c.file));
        // LibjpegEighth pays no heed to EXIF, so the reference is turned here; orientation 6
        // stands upright after a quarter turn clockwise.
        if (c.orientation == 6) expected = expected.transformed(QTransform().rotate(90));
        // The coefficients a decode at 2/8 holds: those of the whole picture.
        DecodeRequest quarter;
        // One more than the longer side of the eighth rules that scale out: 1200 x 700 gives 150 x
        // 88, so 151 is asked for and the next scale up is used.
        quarter.coverSide = std::max(expected.width(), expected.height()) + 1;
        const long long all = DecodeFile(path, std::move(quarter)).coefficientBytes;
        for (const bool pooled : {false, true}) {
            SCOPED_TRACE(pooled);
            DecodeRequest request;
            request.coverSide = 1;  // the smallest scale
            request.coefficients = pooled ? &pool : nullptr;
            const auto eighth = DecodeFile(path, std::move(request));
            EXPECT_EQ(Rgb(eighth.pixels), expected);
            if (c.shortened) {
                // Less than half of what the whole picture takes, so a saving of a few rows or
                // blocks would not be enough.
                EXPECT_LT(eighth.coefficientBytes * 2, all);
            } else {
                // A file with only DC coefficients, one short of scans and a baseline one must
                // hold just as much as at 2/8.
                EXPECT_EQ(eighth.coefficientBytes, all);
            }
        }
    }
}

// Under valgrind, the first pixel of the image whose bytes nobody wrote; -1 when there is none,
// or when nothing can tell.
QPoint FirstUnwritten(const QImage& image) {
#ifdef VALGRIND_CHECK_MEM_IS_DEFINED
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const int depth = image.depth() / 8;
        for (int x = 0; x < image.width(); ++x) {
            // Gives 0 when all bytes of the pixel are defined, but also when the program does not
            // run under valgrind; in that case the search finds nothing.
            if (VALGRIND_CHECK_MEM_IS_DEFINED(line + static_cast<std::ptrdiff_t>(x) * depth,
                                              depth) != 0)
                return {x, y};
        }
    }
#endif
    return {-1, -1};
}

TEST(JpegEighth, EveryPixelUpToTheRightEdgeIsWrittenAndTheSameEveryTime) {
    // libjpeg's SIMD colour conversion reads its rows past their last sample; at 1/8 the last
    // two pixels of a 1200-wide 4:2:0 picture were drawn from memory nobody wrote.
    TempFolder folder;
    Layout h2v1 = kLayouts[0];
    h2v1.v = 1;
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"1200 wide, 4:2:0", WriteJpeg(Detailed(1200, 64), kLayouts[0])},
        {"1199 wide, 4:2:0", WriteJpeg(Detailed(1199, 64), kLayouts[0])},
        {"1200 wide, 4:2:0, progressive", WriteJpeg(Detailed(1200, 64), kProgressive)},
        {"1200 wide, 4:2:2", WriteJpeg(Detailed(1200, 64), h2v1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Write(folder, "edge.jpg", c.file);
        // A side of 1 leads to the smallest scale. Both widths give 150 pixels, as 1199 / 8 is
        // 149.875 and is rounded up, so the second case ends in a partly covered pixel.
        const auto eighth = DecodeFile(path, 1);
        // Checked besides the comparison below, because memory nobody wrote can happen to hold the
        // right values and make the pixels equal.
        EXPECT_EQ(FirstUnwritten(eighth.pixels), QPoint(-1, -1));
        EXPECT_EQ(Rgb(eighth.pixels), Rgb(LibjpegEighth(c.file)));
    }
}

}  // namespace
