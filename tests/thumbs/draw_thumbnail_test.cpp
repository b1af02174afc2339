/*
 * Checks how one picture file is drawn on the 70-pixel canvas: where it lands, how it is sampled,
 * what shows through it and what a failed load leaves behind. A test writes a file into the folder
 * behind drive C:, calls Draw with its name and reads the result back through Canvas. Picture3 is
 * the canvas and Picture2 holds the source while it is drawn, and it must be empty again
 * afterwards. The program is started in SetUp because both boxes belong to its main window.
 */
#include "thumbs/draw_thumbnail.h"

#include <QBuffer>
#include <QPainter>

#include "thumbs_fixture.h"

namespace {

using thumbstest::ThumbsTest;

class DrawThumbnailTest : public ThumbsTest {
  protected:
    void SetUp() override { StartProgram(); }
    void Draw(const std::string& name) {
        thumbs::DrawThumbnail(main().Picture3, main().Picture2, "C:\\" + name);
    }
};

// A picture to write and the rectangle it should fill. The format given is the one encoded,
// whatever the extension in the name says.
struct Geometry {
    const char* name;
    int width, height;
    const char* format;
    QRect drawn;  // where the picture lands on the 70-pixel canvas
};

// The canvas's side is the 74-pixel box less its border.
TEST_F(DrawThumbnailTest, TheCanvasSideIsSeventy) {
    EXPECT_EQ(main().Picture3.InnerWidth(), 70);
    EXPECT_EQ(main().Picture3.InnerHeight(), 70);
}

TEST_F(DrawThumbnailTest, PlacesThePictureByTheRulesOfTheTwoBranches) {
    const QColor red(0xE0, 0x10, 0x20);
    // A picture wider than high gets the full 70 columns and floor(70 * height / width) rows;
    // otherwise the height is 70 and the width follows. The margin before it is half the rest,
    // rounded down: 300 x 200 gives 46 rows and (70 - 46) / 2 = 12 above.
    const Geometry cases[] = {
        {"wide.bmp", 200, 100, "bmp", {0, 17, 70, 35}},       // 17 blank rows above, 18 below
        {"tall.bmp", 100, 200, "bmp", {17, 0, 35, 70}},       // 17 blank columns left, 18 right
        {"three-two.bmp", 300, 200, "bmp", {0, 12, 70, 46}},  // floor(46.67)
        {"nearly.bmp", 201, 200, "bmp", {0, 0, 70, 69}},      // floor(69.65): one row below
        {"square.bmp", 120, 120, "bmp", {0, 0, 70, 70}},      // square: the second branch
        {"icon.ico", 32, 32, "ico", {0, 0, 70, 70}},          // enlarged
        {"small.gif", 10, 4, "bmp", {0, 21, 70, 28}},         // a BMP named .gif: content decides
        // Decoded at 1/8 (200 x 150), placed by its natural 1600 x 1200: floor(52.5) rows.
        {"photo.jpg", 1600, 1200, "jpeg", {0, 9, 70, 52}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteSolidPicture(drives_.C() / c.name, c.width, c.height,
                                       red.rgb() & 0xFFFFFF, c.format);
        Draw(c.name);
        const QImage canvas = Canvas();
        ASSERT_EQ(canvas.size(), QSize(70, 70));
        for (int y = 0; y < 70; ++y) {
            for (int x = 0; x < 70; ++x) {
                const QColor got = canvas.pixelColor(x, y);
                if (c.drawn.contains(x, y)) {
                    // The three channel differences are added up and may reach 12, which leaves
                    // room for the loss of the JPEG case. Blank pixels must match exactly.
                    ASSERT_LE(std::abs(got.red() - red.red()) +
                                  std::abs(got.green() - red.green()) +
                                  std::abs(got.blue() - red.blue()),
                              12)
                        << "picture at " << x << "," << y;
                } else {
                    ASSERT_EQ(got.rgb(), CanvasBack().rgb()) << "blank at " << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(main().Picture2.GetPicture().IsEmpty()) << "the source is released";
    }
}

TEST_F(DrawThumbnailTest, AnEnlargedIconKeepsHardEdges) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    // The temporary painter is gone at the end of its statement, so the next one can open the same
    // image. The two rectangles cover the whole icon, whose pixels start out undefined.
    QPainter(&icon).fillRect(0, 0, 16, 32, Qt::red);
    QPainter(&icon).fillRect(16, 0, 16, 32, Qt::blue);
    ASSERT_TRUE(icon.save(QString::fromStdString((drives_.C() / "halves.ico").string()), "ico"));
    Draw("halves.ico");
    const QImage canvas = Canvas();
    // Column 34 reads source column 34.5 * 32 / 70 = 15.8, the last red one, and column 35 reads
    // 16.2, the first blue one.
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 70; ++x) {
            // Nearest pixel: column x takes source column (x + 0.5) * 32 / 70.
            ASSERT_EQ(canvas.pixelColor(x, y), x < 35 ? QColor(Qt::red) : QColor(Qt::blue))
                << x << "," << y;
        }
    }
}

TEST_F(DrawThumbnailTest, ATransparentIconShowsTheCanvasBackColour) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is made transparent before the square is painted.
    icon.fill(Qt::transparent);
    QPainter(&icon).fillRect(8, 8, 16, 16, Qt::blue);
    ASSERT_TRUE(icon.save(QString::fromStdString((drives_.C() / "ring.ico").string()), "ico"));
    Draw("ring.ico");
    const QImage canvas = Canvas();
    // Canvas pixel 2 reads source pixel 1, outside the blue square from 8 to 23; pixel 35 reads
    // 16, inside it.
    EXPECT_EQ(canvas.pixelColor(2, 2).rgb(), CanvasBack().rgb());
    EXPECT_EQ(canvas.pixelColor(35, 35), QColor(Qt::blue));
}

TEST_F(DrawThumbnailTest, AFileThatIsNoPictureLeavesTheCanvasBlankAndTheNextDrawsNormally) {
    testsupport::WriteSolidPicture(drives_.C() / "a.bmp", 200, 100, 0x00FF00);
    testsupport::WriteBytes(drives_.C() / "b.jpg", "not a picture at all");
    testsupport::WriteSolidPicture(drives_.C() / "c.bmp", 100, 200, 0x0000FF);

    // The green picture comes first so that a blank canvas afterwards shows that the old drawing
    // was cleared.
    Draw("a.bmp");
    EXPECT_EQ(Canvas().pixelColor(35, 35), QColor(Qt::green));
    for (const char* name : {"b.jpg", "missing.bmp"}) {
        Draw(name);
        EXPECT_TRUE(AllOf(Canvas(), CanvasBack())) << name;
        EXPECT_TRUE(main().Picture2.GetPicture().IsEmpty()) << name;
    }
    Draw("c.bmp");
    const QImage canvas = Canvas();
    EXPECT_EQ(canvas.pixelColor(35, 35), QColor(Qt::blue));
    // The 100 x 200 picture is 35 columns wide and starts at 17, so its last column is 51. The
    // four checks stand on both sides of both edges.
    EXPECT_EQ(canvas.pixelColor(16, 35).rgb(), CanvasBack().rgb());
    EXPECT_EQ(canvas.pixelColor(17, 35), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(51, 35), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(52, 35).rgb(), CanvasBack().rgb());
}

TEST_F(DrawThumbnailTest, APhotoShrinksWithoutAliasing) {
    // One-pixel stripes: averaged they are an even grey; point sampling would make bars.
    QImage stripes(1600, 1200, QImage::Format_RGB32);
    for (int x = 0; x < 1600; ++x) {
        const QRgb c = (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < 1200; ++y) stripes.setPixel(x, y, c);
    }
    // BMP keeps the stripes exact; a lossy format could soften them before the drawing does.
    ASSERT_TRUE(stripes.save(QString::fromStdString((drives_.C() / "stripes.bmp").string())));
    Draw("stripes.bmp");
    const QImage canvas = Canvas();
    // 1600 x 1200 gives 52 rows from row 9, so rows 9 to 60 belong to the picture.
    for (int y = 9; y < 61; ++y) {
        for (int x = 0; x < 70; ++x) ASSERT_NEAR(canvas.pixelColor(x, y).green(), 128, 8);
    }
}

}  // namespace
