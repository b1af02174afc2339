/*
 * Tests the thumbnail run that PressShow starts, in which files may be decoded before their turn.
 * Each test fills a folder on drive C:, starts the program, lists the folder and presses the
 * button, then looks at the images collected in ImageList1. Reading ahead must not show in the
 * result: the pixels match those of a file drawn alone, and a file that changes meanwhile counts
 * as it is at its turn. FileWatch tells when files are really read, and DuringPump lets a test
 * step in while the run is under way.
 */
#include <QImageWriter>
#include <QPainter>
#include <string>
#include <vector>

#include "../../bench/gif_writer.h"
#include "support/crafted_bmp.h"
#include "support/file_watch.h"
#include "thumbs/draw_thumbnail.h"
#include "thumbs_fixture.h"
#include "toolkit/host/cores.h"

namespace {

using testsupport::FileWatch;
using thumbstest::ThumbsTest;

class BuildRunAheadTest : public ThumbsTest {
  protected:
    std::filesystem::path Host(const std::string& name) { return HostC("mixed") / name; }
    void Save(const QImage& image, const std::string& name, const char* format,
              bool progressive = false) {
        QImageWriter writer(QString::fromStdString(Host(name).string()), format);
        writer.setProgressiveScanWrite(progressive);
        // A failed ASSERT leaves only this helper; the test itself goes on, already marked as
        // failed.
        ASSERT_TRUE(writer.write(image)) << name;
    }
    // At 900 by 600 the red half covers x 0 to 449, and the translucent blue block starts at (300,
    // 200) and measures 450 by 300, so it lies partly on red and partly on nothing. The white
    // lines, one pixel wide and three apart, make small differences in scaling visible.
    static QImage Scene(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, and the painting below does not cover them all.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(0, 0, width / 2, height, QColor(200, 30, 40));
        painter.fillRect(width / 3, height / 3, width / 2, height / 2, QColor(20, 90, 220, 160));
        for (int x = 0; x < width; x += 3) painter.fillRect(x, 0, 1, height / 5, Qt::white);
        return image;
    }
};

TEST_F(BuildRunAheadTest, ThumbnailsMadeAheadAreThePixelsTheFileAloneGives) {
    MakeFolder("mixed");
    const QImage scene = Scene(900, 600);
    Save(scene.convertToFormat(QImage::Format_RGB32), "a-baseline.jpg", "jpeg");
    Save(scene.convertToFormat(QImage::Format_RGB32), "b-progressive.jpg", "jpeg", true);
    Save(scene.convertToFormat(QImage::Format_Grayscale8), "c-grey.jpg", "jpeg");
    Save(Scene(120, 1000).convertToFormat(QImage::Format_RGB32), "d-tall.jpg", "jpeg");
    Save(scene.convertToFormat(QImage::Format_Indexed8), "e-palette.bmp", "bmp");
    Save(Scene(2000, 1500).convertToFormat(QImage::Format_RGB32), "f-large.bmp", "bmp");
    Save(Scene(5000, 3).convertToFormat(QImage::Format_RGB32), "g-thin.bmp", "bmp");
    Save(Scene(48, 48), "h-icon.ico", "ico");
    Save(Scene(1, 1).convertToFormat(QImage::Format_RGB32), "i-dot.bmp", "bmp");
    testsupport::WriteBytes(
        Host("j-clear.gif"),
        benchgif::EncodeGif(scene.convertToFormat(QImage::Format_Indexed8), 0).toStdString());
    testsupport::WriteBytes(Host("k-damaged.jpg"), "no picture here");
    // The RLE8 data is a single run, two pixels of index 3, and then stops without an end marker,
    // leaving six of the eight pixels undescribed.
    testsupport::WriteBytes(Host("l-hostile.bmp"),
                            testsupport::CraftedBmp(4, 2, 8, 1, testsupport::SixteenColours(),
                                                    std::string("\x02\x03", 2)));
    Save(Scene(333, 251).convertToFormat(QImage::Format_RGB32), "m-odd.jpg", "jpeg");
    StartProgram();
    main().Dir.SetPath("C:\\mixed");
    ASSERT_EQ(main().File.ListCount(), 13);

    PressShow();

    ASSERT_EQ(main().ImageList1.ListImages.Count(), 13);
    for (int i = 0; i < 13; ++i) {
        const std::string name = main().File.List(i);
        thumbs::DrawThumbnail(main().Picture3, main().Picture2, "C:\\mixed\\" + name);
        // ListImages counts from 1 and File.List from 0, so file 0 is compared with item 1. The
        // two unreadable files are held to the same rule as the good ones.
        EXPECT_EQ(main().ImageList1.ListImages.Item(i + 1).Pixels(), Canvas()) << name;
    }
}

TEST_F(BuildRunAheadTest, LaterFilesAreDecodedWhileTheRunPumpsEvents) {
    if (toolkit::CoresAvailable() < 2) GTEST_SKIP() << "one core: every file is decoded in turn";
    OpenFolderOf(8);
    // Created after the folder is filled, so that writing the pictures does not add to the counts.
    FileWatch watch(HostC("pics"));
    bool ahead = false;
    DuringPump([&](int images) {
        // The first thumbnail is in; a file three further on is read already, or soon.
        if (images == 1) {
            // With one image in, a run that took files strictly in turn would not have reached
            // p03, the fourth file; its close shows that it was read ahead.
            ahead = testsupport::WaitUntil(
                [&] { return watch.Count(FileWatch::What::Close, "p03.bmp") == 1; });
        }
    });
    PressShow();
    EXPECT_TRUE(ahead);
    EXPECT_EQ(module().intThumbCount, 8);
    for (int k = 0; k < 8; ++k) {
        const std::string name = "p0" + std::to_string(k) + ".bmp";
        // A second open would mean that a file decoded ahead was read again at its turn.
        EXPECT_EQ(watch.Count(FileWatch::What::Open, name), 1) << "each file read once: " << name;
    }
}

TEST_F(BuildRunAheadTest, AListedFileThatBecameAFifoGetsABlankThumbnailAndNothingWaits) {
    OpenFolderOf(3);
    // The FIFO replaces p01.bmp only after the folder has been listed, so the run still finds the
    // name in its list. A reader that blocks on it is let go after about three seconds and shows
    // up in Rescued.
    const testsupport::Fifo fifo(HostC("pics") / "p01.bmp");
    PressShow();
    EXPECT_FALSE(fifo.Rescued()) << "the run waited on the FIFO";
    ASSERT_EQ(main().ImageList1.ListImages.Count(), 3);
    EXPECT_EQ(module().intThumbCount, 3);
    EXPECT_TRUE(AllOf(main().ImageList1.ListImages.Item(2).Pixels(), CanvasBack()));
    EXPECT_FALSE(AllOf(main().ImageList1.ListImages.Item(3).Pixels(), CanvasBack()));
}

TEST_F(BuildRunAheadTest, PaletteIndexesPastTheTableDrawInTheTablesLastColour) {
    MakeFolder("mixed");
    const auto table = testsupport::SixteenColours();
    // All eight pixels have index 255 while the table ends at 15. Rows of four bytes need no
    // padding, so eight bytes fill the picture.
    testsupport::WriteBytes(Host("past.bmp"),
                            testsupport::CraftedBmp(4, 2, 8, 0, table, std::string(8, '\xFF')));
    // The bytes 0 and 1 are the RLE8 end-of-bitmap mark, so the data sets no pixel at all; these
    // too are expected in the last colour.
    testsupport::WriteBytes(Host("unwritten.bmp"),
                            testsupport::CraftedBmp(4, 2, 8, 1, table, std::string("\x00\x01", 2)));
    StartProgram();
    main().Dir.SetPath("C:\\mixed");
    PressShow();
    ASSERT_EQ(main().ImageList1.ListImages.Count(), 2);
    for (int k = 1; k <= 2; ++k) {
        const QImage thumbnail = main().ImageList1.ListImages.Item(k).Pixels();
        // The middle of the thumbnail lies inside the picture, here 0xFF33CC99. Near the top edge
        // the canvas shows, as the picture is twice as wide as it is tall.
        EXPECT_EQ(thumbnail.pixel(35, 35), 0xFF000000 | table.back()) << k;
        EXPECT_EQ(thumbnail.pixel(35, 2), CanvasBack().rgb()) << k;
    }
}

TEST_F(BuildRunAheadTest, AFileDeletedOrOverwrittenDuringTheRunGetsABlankThumbnailAtItsTurn) {
    // A large picture first holds the run while the workers read the small ones after it.
    MakeFolder("pics");
    testsupport::WritePicture(HostC("pics") / "a-large.bmp", 3000, 2000);
    for (int k = 0; k < 25; ++k) {
        const std::string file = (k < 10 ? "p0" : "p") + std::to_string(k) + ".bmp";
        testsupport::WritePicture(HostC("pics") / file, 20 + 4 * k, 10 + 2 * k);
    }
    StartProgram();
    main().Dir.SetPath("C:\\pics");
    FileWatch watch(HostC("pics"));
    bool changed = false;
    DuringPump([&](int images) {
        if (images != 1) return;
        // The 4th and the 6th file are read already, or soon (on a single core, at their turn).
        testsupport::WaitUntil([&] {
            return watch.Count(FileWatch::What::Close, "p02.bmp") == 1 &&
                   watch.Count(FileWatch::What::Close, "p04.bmp") == 1;
        });
        std::filesystem::remove(HostC("pics") / "p04.bmp");
        testsupport::WriteBytes(HostC("pics") / "p02.bmp", "no picture any more");
        changed = true;
    });
    PressShow();
    ASSERT_TRUE(changed);
    ASSERT_EQ(main().ImageList1.ListImages.Count(), 26);
    // a-large.bmp is item 1 and p00 item 2, which makes p02 item 4 and p04 item 6.
    EXPECT_TRUE(AllOf(main().ImageList1.ListImages.Item(4).Pixels(), CanvasBack()));
    EXPECT_TRUE(AllOf(main().ImageList1.ListImages.Item(6).Pixels(), CanvasBack()));
    // Neighbours of the changed files, and the last one, p24, must keep their pictures.
    for (const int k : {2, 3, 5, 7, 26}) {
        EXPECT_FALSE(AllOf(main().ImageList1.ListImages.Item(k).Pixels(), CanvasBack())) << k;
    }
}

}  // namespace
