/*
 * Steps the viewer through folders of small pictures and checks both what it shows and which files
 * were opened to show it. A folder is filled before the program starts, and a FileWatch is set up
 * before the first selection, so the log holds the opens of the picture shown as well as those of
 * its neighbours decoded ahead. Selecting a list entry opens the viewer, and releasing an arrow
 * key moves that selection. Waiting for a file to be closed is what tells a test that the decode
 * ahead has read it; only then can the file be changed or the step be judged. The later tests put
 * a pulled medium, a FIFO, oversized pictures and damaged palettes in the same path.
 */
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "support/crafted_bmp.h"
#include "support/file_watch.h"
#include "support/program_fixture.h"
#include "support/stalling_medium.h"
#include "toolkit/window/application.h"

namespace {

using testsupport::FileWatch;

class ViewerAheadTest : public testsupport::ProgramTest {
  protected:
    // p0.bmp, p1.bmp, ... of the given widths (height half the width) in C:\pics, entered.
    void OpenFolder(const std::vector<int>& widths) {
        // The pictures are written before the path is set, so the list has them on entry. The
        // tests count on list entry i being Name(i).
        const std::string path = MakeFolder("pics");
        for (size_t i = 0; i < widths.size(); ++i) {
            testsupport::WritePicture(HostC("pics") / Name(i), widths[i], widths[i] / 2);
        }
        StartProgram();
        main().Dir.SetPath(path);
    }
    static std::string Name(size_t i) { return "p" + std::to_string(i) + ".bmp"; }
    void Release(Qt::Key key) { QTest::keyRelease(viewer().Picture1.Widget(), key); }
    // What the viewer's window shows.
    QImage Screen() {
        // QImage equality also compares formats, so the shot is brought to the format of the
        // expected image.
        return viewer().Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(ViewerAheadTest, AStepOntoTheNextPictureShowsWhatWasDecodedAheadWithoutReadingTheFile) {
    OpenFolder({40, 60, 80});
    FileWatch watch(HostC("pics"));
    main().File.SetListIndex(0);
    // Without this wait the step could come before the decode and read the file itself, which is
    // allowed but not what is tested.
    ASSERT_TRUE(watch.WaitClosed(Name(1))) << "the next picture is decoded ahead";
    const size_t before = watch.Events().size();
    Release(Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 1);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 60);
    EXPECT_EQ(viewer().Picture1.Left(), (viewer().InnerWidth() - 60) / 2);
    // Only opens of p1.bmp count: the step may by now have started decoding p2.bmp ahead, so the
    // list need not be empty.
    const auto opened = watch.OpenedSince(before);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), Name(1)), 0);
}

TEST_F(ViewerAheadTest, TheNeighbourInTheDirectionOfTravelIsDecodedFirst) {
    OpenFolder({40, 50, 60, 70, 80});
    FileWatch watch(HostC("pics"));
    // The first selection has no direction yet and is treated as travel forward: from 2 the order
    // is 3, then 1.
    main().File.SetListIndex(2);
    ASSERT_TRUE(watch.WaitClosed(Name(3)));
    ASSERT_TRUE(watch.WaitClosed(Name(1)));
    EXPECT_EQ(watch.OpenedSince(0), (std::vector<std::string>{Name(2), Name(3), Name(1)}));

    size_t before = watch.Events().size();
    Release(Qt::Key_Left);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 50);
    // The 2 asks for the second close of p2.bmp: the first came when it was selected, this one
    // when it is decoded as the neighbour behind.
    ASSERT_TRUE(watch.WaitClosed(Name(2), 2));
    ASSERT_TRUE(watch.WaitClosed(Name(0)));
    EXPECT_EQ(watch.OpenedSince(before), (std::vector<std::string>{Name(0), Name(2)}));

    // On the first picture its one neighbour, the one just left.
    before = watch.Events().size();
    Release(Qt::Key_Left);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 40);
    ASSERT_TRUE(watch.WaitClosed(Name(1), 2));
    // p0.bmp is not in the list because it was decoded ahead, while p1.bmp is opened again
    // although it was just on the screen.
    EXPECT_EQ(watch.OpenedSince(before), (std::vector<std::string>{Name(1)}));
}

TEST_F(ViewerAheadTest, APictureChangedOnDiskSinceItWasDecodedAheadIsReadAgain) {
    OpenFolder({40, 60});
    FileWatch watch(HostC("pics"));
    main().File.SetListIndex(0);
    ASSERT_TRUE(watch.WaitClosed(Name(1)));
    // Written only after the decode ahead has closed the file. Earlier, the decode could pick up
    // the new content and the test would pass without the change being noticed.
    testsupport::WritePicture(HostC("pics") / Name(1), 90, 45);
    Release(Qt::Key_Right);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 90);
    EXPECT_EQ(viewer().Picture1.InnerHeight(), 45);
}

TEST_F(ViewerAheadTest, APictureRewrittenInPlaceWithItsTimesPutBackIsReadAgain) {
    OpenFolder({40, 60});
    FileWatch watch(HostC("pics"));
    main().File.SetListIndex(0);
    ASSERT_TRUE(watch.WaitClosed(Name(1)));
    // The same size, inode and modification time, as a copy that keeps times leaves it.
    const testsupport::TempFolder elsewhere;
    // Again 60 by 30, so the width cannot tell old from new; the solid blue can.
    testsupport::WriteSolidPicture(elsewhere / "new.bmp", 60, 30, 0x0000FF);
    ASSERT_TRUE(testsupport::OverwriteKeepingTimes(HostC("pics") / Name(1), elsewhere / "new.bmp"));
    // Counted after the overwrite, which may open the file too, so that the one further open is
    // the step's own.
    const int opens = watch.Count(FileWatch::What::Open, Name(1));
    Release(Qt::Key_Right);
    EXPECT_EQ(viewer().Picture1.Image().Pixels().pixel(30, 15) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(watch.Count(FileWatch::What::Open, Name(1)), opens + 1);
}

TEST_F(ViewerAheadTest, AMediumPulledWhileTheViewerShowsItsFilesIsSaidOnceAndTheViewerCloses) {
    const testsupport::TempFolder source;
    for (size_t i = 0; i < 4; ++i) testsupport::WritePicture(source / Name(i), 40, 20);
    const std::string path = MakeFolder("share");
    // The folder the program sees as C:\share is served from the source folder through the medium,
    // which can then be pulled under the running viewer.
    testsupport::StallingMedium medium(source.Path(), HostC("share"));
    if (!medium.Mounted()) GTEST_SKIP() << "no FUSE here";
    StartProgram();
    main().Dir.SetPath(path);
    main().File.SetListIndex(0);
    ASSERT_TRUE(viewer().Visible());
    const testsupport::MessageBoxes boxes;
    medium.Pull();
    // There is no wait for the decode ahead, so the outcome must be the same whether or not p1.bmp
    // was decoded before the pull.
    Release(Qt::Key_Right);
    EXPECT_FALSE(viewer().Visible());
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text, "エラー\r\nデバイスが準備されていません。");
    EXPECT_TRUE(boxes.All()[0].critical);
}

TEST_F(ViewerAheadTest, APictureLargerThanTheScreenIsDecodedOnlyWhereItShowsAndLooksTheSame) {
    // 15 twips make one pixel. The excess of 301 is odd, so it cannot be split evenly between left
    // and right, and the decoded part must round the same way as the picture's position.
    const int width = toolkit::ScreenWidthTwips() / 15 + 301;
    const int height = toolkit::ScreenHeightTwips() / 15 + 200;
    testsupport::WritePicture(drives_.C() / "big.jpg", width, height, "jpeg");
    testsupport::WritePicture(drives_.C() / "big.bmp", width, height, "bmp");
    StartProgram();
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(main().File.List(entry));
        main().File.SetListIndex(entry);
        const toolkit::Picture shown = viewer().Picture1.GetPicture();
        // The picture reports its full size although its pixels cover less, so centring still
        // works with the whole picture.
        EXPECT_EQ(shown.Width(), width);
        EXPECT_EQ(shown.Height(), height);
        EXPECT_EQ(viewer().Picture1.InnerWidth(), width);
        EXPECT_LT(shown.Pixels().width(), width) << "only the part that shows";
        EXPECT_LT(shown.Pixels().height(), height);

        const toolkit::Picture whole = toolkit::LoadPicture("C:\\" + main().File.List(entry));
        QImage expected(viewer().InnerWidth(), viewer().InnerHeight(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        // The reference is the whole picture painted at the viewer's own negative offsets. The
        // temporary painter ends with the statement, so the image is finished before it is
        // compared.
        QPainter(&expected).drawImage(viewer().Picture1.Left(), viewer().Picture1.Top(),
                                      whole.Pixels());
        EXPECT_EQ(Screen(), expected);
        // The thumbnail click centres the same box once more: the same part shows.
        viewer().CentrePicture();
        EXPECT_EQ(Screen(), expected);
    }
}

TEST_F(ViewerAheadTest, AListedFileThatBecameAFifoCannotBeShownAndNothingWaitsOnIt) {
    OpenFolder({40, 60, 80});
    main().File.SetListIndex(0);
    // Opening a FIFO to read blocks until a writer comes, so a plain open here would hang the
    // viewer.
    const testsupport::Fifo fifo(HostC("pics") / Name(1));
    Release(Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 1);
    EXPECT_FALSE(viewer().Picture1.GetPicture().IsEmpty()) << "the message shows";
    // A width of 60 would mean that the picture decoded before the swap was shown for a file that
    // is no longer one.
    EXPECT_NE(viewer().Picture1.InnerWidth(), 60);
    Release(Qt::Key_Right);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 80);
    EXPECT_FALSE(fifo.Rescued()) << "the viewer waited on the FIFO";
}

TEST_F(ViewerAheadTest, PaletteIndexesPastTheTableAndPixelsNeverWrittenPaintTheTablesLastColour) {
    const auto table = testsupport::SixteenColours();
    // The table has sixteen colours, so the index 255 in all eight pixels lies far past its end.
    testsupport::WriteBytes(drives_.C() / "a-past.bmp",
                            testsupport::CraftedBmp(4, 2, 8, 0, table, std::string(8, '\xFF')));
    // The data has a zero byte, so its length is given; without it the string would end before the
    // first byte.
    testsupport::WriteBytes(drives_.C() / "b-cut.bmp",
                            testsupport::CraftedBmp(4, 2, 4, 2, table, std::string("\x00\x01", 2)));
    StartProgram();
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(main().File.List(entry));
        main().File.SetListIndex(entry);
        // Stops here on another size, since the loop below reads pixels by fixed coordinates.
        ASSERT_EQ(viewer().Picture1.InnerWidth(), 4);
        const QImage painted =
            viewer().Picture1.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                // An RGB32 image reads back as opaque, so the alpha bits are added to the table's
                // colour.
                EXPECT_EQ(painted.pixel(x, y), 0xFF000000 | table.back()) << x << "," << y;
            }
        }
    }
}

}  // namespace
