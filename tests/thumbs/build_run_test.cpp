/*
 * Drives whole build runs through the main window's Show button and checks what they leave in the
 * image list, the thumbnail count, the six buttons, the scroll bar, the progress box and the
 * pointer. Tests that act in the middle of a run register a callback with DuringPump before
 * PressShow; it is called from inside PressShow, when the run pumps events after appending an
 * image. At that moment the list is one ahead of intThumbCount, which explains the expected counts
 * after a stop or a close. A callback stays in force for later runs of the same test until another
 * replaces it.
 */
#include "thumbs/build_run.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "thumbs/grid.h"
#include "thumbs_fixture.h"
#include "toolkit/window/application.h"

namespace {

using thumbstest::ThumbsTest;

class BuildRunTest : public ThumbsTest {
  protected:
    int VisibleButtons() {
        int visible = 0;
        for (int i = 0; i < 6; ++i) visible += main().Command1(i).Visible() ? 1 : 0;
        return visible;
    }
    // After a run: Show and Stop back, the pointer back, the progress box empty.
    void ExpectIdle() {
        EXPECT_TRUE(main().cmdShow.Enabled());
        EXPECT_FALSE(main().cmdCancel.Enabled());
        EXPECT_EQ(main().GetMousePointer(), toolkit::MousePointer::Default);
        EXPECT_TRUE(AllOf(main().Picture4.Image().Pixels(), ProgressBack()));
    }
};

// A number of files and the state expected after a full run. The range is (files - 5) / 2 in whole
// numbers and not below 0: eleven files give 3, six give 0. Six files already enable the bar,
// although it has nowhere to go yet.
struct RunCase {
    int files;
    bool scrollEnabled;
    int scrollMax;
    int visible;
};

TEST_F(BuildRunTest, EveryFileGetsAThumbnailAndTheScrollBarItsRange) {
    const RunCase cases[] = {{1, false, 0, 1}, {3, false, 0, 3}, {6, true, 0, 6}, {11, true, 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        // A folder for each case keeps the files of one case out of the count of the next.
        OpenFolderOf(c.files, "run" + std::to_string(c.files));
        PressShow();
        EXPECT_EQ(main().ImageList1.ListImages.Count(), c.files);
        EXPECT_EQ(module().intThumbCount, c.files);
        EXPECT_EQ(main().VScroll1.Enabled(), c.scrollEnabled);
        EXPECT_EQ(main().VScroll1.Max(), c.scrollMax);
        EXPECT_EQ(main().VScroll1.Value(), 0);
        EXPECT_EQ(VisibleButtons(), c.visible);
        for (int i = 0; i < c.visible; ++i) {
            EXPECT_TRUE(
                main().Command1(i).GetPicture().SameAs(main().ImageList1.ListImages.Item(i + 1)));
            // Names such as p00.bmp have seven characters, below the ten at which captions are
            // cut, so the caption equals the whole file name.
            EXPECT_EQ(main().Command1(i).Caption(), main().File.List(i));
        }
        ExpectIdle();
    }
    // At the last value of eleven: images 7 to 11, the last button hidden.
    main().VScroll1.SetValue(3);
    // A scroll step moves the grid by one row of two, so value 3 puts item 3 * 2 + 1 = 7 on button
    // 0.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(main().Command1(i).Visible());
        EXPECT_TRUE(
            main().Command1(i).GetPicture().SameAs(main().ImageList1.ListImages.Item(i + 7)));
    }
    EXPECT_FALSE(main().Command1(5).Visible());
}

TEST_F(BuildRunTest, EachImageIsTheThumbnailOfItsFileAndADamagedFileGetsABlankOne) {
    OpenFolderOf(0);
    testsupport::WriteSolidPicture(HostC("pics") / "a.bmp", 40, 20, 0xFF0000);
    testsupport::WriteBytes(HostC("pics") / "b.bmp", "damaged");
    testsupport::WriteSolidPicture(HostC("pics") / "c.bmp", 20, 40, 0x0000FF);
    // The folder was entered while still empty, so the program leaves it and comes back to list
    // the three files written since.
    main().Dir.SetPath("C:\\");
    main().Dir.SetPath("C:\\pics");
    PressShow();
    ASSERT_EQ(main().ImageList1.ListImages.Count(), 3);
    // The damaged file is counted too, which keeps image positions in step with the file list:
    // c.bmp is item 3, not item 2.
    EXPECT_EQ(module().intThumbCount, 3);
    const QImage first = main().ImageList1.ListImages.Item(1).Pixels();
    const QImage second = main().ImageList1.ListImages.Item(2).Pixels();
    const QImage third = main().ImageList1.ListImages.Item(3).Pixels();
    EXPECT_EQ(first.size(), QSize(70, 70));
    // The 40 x 20 picture becomes 70 x 35 and fills rows 17 to 51, so the middle of the canvas
    // lies inside it.
    EXPECT_EQ(first.pixelColor(35, 35), QColor(Qt::red));
    EXPECT_TRUE(AllOf(second, CanvasBack()));
    EXPECT_EQ(third.pixelColor(35, 35), QColor(Qt::blue));
    // The 20 x 40 picture is 35 columns wide from column 17, so column 5 is margin.
    EXPECT_EQ(third.pixelColor(5, 35).rgb(), CanvasBack().rgb());
    EXPECT_EQ(VisibleButtons(), 3);
}

// The expected count is stopAt - 1, because the image is appended before the pump and counted
// after it.
struct StopCase {
    int files;
    int stopAt;  // images in the list when Stop is pressed
    int count;
};

TEST_F(BuildRunTest, StopEndsTheRunAfterTheCurrentFileWhichIsNotCounted) {
    // Stop is pressed with files still to come, at the last file and at the first. Even at the
    // last of four files the run ends as stopped, with three counted.
    const StopCase cases[] = {{6, 4, 3}, {4, 4, 3}, {5, 1, 0}};
    for (const auto& c : cases) {
        // Packs both numbers into one for the trace: 6 files stopped at 4 reads as 64.
        SCOPED_TRACE(c.files * 10 + c.stopAt);
        OpenFolderOf(c.files, "stop" + std::to_string(c.files) + std::to_string(c.stopAt));
        DuringPump([&](int images) {
            EXPECT_FALSE(main().cmdShow.Enabled());
            if (images == c.stopAt) main().cmdCancel.Press();
        });
        PressShow();
        EXPECT_EQ(main().ImageList1.ListImages.Count(), c.stopAt);
        EXPECT_EQ(module().intThumbCount, c.count);
        EXPECT_EQ(VisibleButtons(), c.count);
        EXPECT_FALSE(main().VScroll1.Enabled());
        ExpectIdle();
    }
}

TEST_F(BuildRunTest, TheProgressBarGrowsFromTheLeftOverTheFullHeight) {
    OpenFolderOf(4);
    // A box 160 pixels wide inside, its 2-pixel border around that.
    QWidget* box = main().Picture4.Widget();
    // With 160 pixels inside and four files, a file adds exactly 40 pixels, so the expected edges
    // need no rounding.
    box->resize(164, box->height());
    ASSERT_EQ(main().Picture4.InnerWidth(), 160);
    std::vector<int> edges;
    DuringPump([&](int) {
        EXPECT_EQ(main().GetMousePointer(), toolkit::MousePointer::Hourglass);
        const QImage bar = main().Picture4.Image().Pixels();
        int edge = 0;
        // Walks along the middle row to the first pixel that is not filled, so edge is the width
        // of the bar in pixels.
        while (edge < bar.width() && bar.pixelColor(edge, bar.height() / 2) == ProgressFore()) {
            ++edge;
        }
        for (int y = 0; y < bar.height(); ++y) {
            EXPECT_EQ(bar.pixelColor(0, y), ProgressFore()) << "row " << y;
            // Together with column 0 this shows that the bar's first and last columns run from top
            // to bottom. The column edge - 1 exists because the first file already fills 40
            // pixels.
            EXPECT_EQ(bar.pixelColor(edge - 1, y), ProgressFore()) << "row " << y;
        }
        // At the last file the bar is as wide as the box, and there is no empty column to look at.
        if (edge < bar.width()) {
            EXPECT_EQ(bar.pixelColor(edge, 0), ProgressBack());
        }
        edges.push_back(edge);
    });
    PressShow();
    EXPECT_EQ(edges, (std::vector<int>{40, 80, 120, 160}));
    ExpectIdle();
}

TEST_F(BuildRunTest, ShowPressedAgainRebuildsEverythingAndNeverHoldsMoreImagesThanFiles) {
    OpenFolderOf(8);
    PressShow();
    // For eight files the highest value is (8 - 5) / 2 = 1. Moving there first makes the 0
    // expected below a real reset.
    main().VScroll1.SetValue(1);
    int most = 0;
    DuringPump([&](int images) {
        // A second run that appended to the old list would reach 16 here instead of 8.
        most = std::max(most, images);
        main().cmdShow.Press();  // disabled: nothing
    });
    PressShow();
    EXPECT_EQ(most, 8);
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 8);
    EXPECT_EQ(module().intThumbCount, 8);
    EXPECT_EQ(main().VScroll1.Value(), 0);
    EXPECT_EQ(VisibleButtons(), 6);
    ExpectIdle();
}

TEST_F(BuildRunTest, AScrollDuringARunInTheSameFolderShowsTheThumbnailsCountedSoFar) {
    OpenFolderOf(8);
    PressShow();
    ASSERT_TRUE(main().VScroll1.Enabled());
    DuringPump([&](int images) {
        if (images != 5) return;
        // Four counted so far: at value 1 images 3 and 4 show, the rest are hidden.
        main().VScroll1.SetValue(1);
        EXPECT_TRUE(main().Command1(0).Visible());
        EXPECT_TRUE(main().Command1(1).Visible());
        // At value 1 button 0 starts with item 3, so button 1 has item 4. Item 5 is in the list by
        // now but not yet counted, so button 2 stays hidden.
        EXPECT_TRUE(main().Command1(1).GetPicture().SameAs(main().ImageList1.ListImages.Item(4)));
        for (int i = 2; i < 6; ++i) EXPECT_FALSE(main().Command1(i).Visible()) << i;
    });
    PressShow();
    EXPECT_EQ(main().VScroll1.Value(), 0);
    EXPECT_EQ(VisibleButtons(), 6);
}

// What the pump may let the user do to the folder while a run goes on.
struct FolderMove {
    // A step the user takes at the third image, with the folder the program should be in
    // afterwards and the number of pictures there. A count of 0 also means that Show must end up
    // disabled.
    const char* what;
    std::function<void(main_window::frmMain&)> act;
    std::string folderAfter;
    int filesAfter;
};

TEST_F(BuildRunTest, AFolderChangeDuringTheRunEndsItForTheNewFolder) {
    testsupport::WriteSolidPicture(drives_.D() / "one.bmp", 10, 10, 0xFF0000);
    const FolderMove moves[] = {
        {"another folder", [](main_window::frmMain& m) { m.Dir.SetPath("C:\\one"); }, "C:\\one", 1},
        {"another drive", [](main_window::frmMain& m) { m.Drive.SetDrive("D:"); }, "D:\\", 1},
        {"a favorite", [](main_window::frmMain& m) { m.mnuBookMark_Fold.OnClick(1); }, "C:\\one",
         1},
        {"an empty folder", [](main_window::frmMain& m) { m.Dir.SetPath("C:\\empty"); },
         "C:\\empty", 0},
        {"away and back",
         [](main_window::frmMain& m) {
             // The path ends up as it was when the run began, so comparing paths alone would not
             // reveal this move; the run is still expected to end.
             m.Dir.SetPath("C:\\one");
             m.Dir.SetPath("C:\\pics");
         },
         "C:\\pics", 6},
    };
    StartProgram();
    MakeFolder("empty");
    MakeFolder("one");
    testsupport::WriteSolidPicture(HostC("one") / "only.bmp", 10, 10, 0x00FF00);
    main().Dir.SetPath("C:\\one");
    // The favourite is added while C:\one is open, so clicking entry 1 later leads back there.
    main().mnuBookMark_Add.OnClick();  // favorite 1
    ASSERT_TRUE(main().mnuBookMark_Fold.IsLoaded(1));
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        // The drive case leaves D: selected, so the next case has to return to C: first.
        main().Drive.SetDrive("C:");
        OpenFolderOf(6);
        DuringPump([&](int images) {
            // After the move the list is empty and the callback comes again with 0 at most, so the
            // move is made once in a run.
            if (images == 3) move.act(main());
        });
        PressShow();
        EXPECT_EQ(main().File.Path(), move.folderAfter);
        EXPECT_EQ(main().ImageList1.ListImages.Count(), 0) << "nothing added after the change";
        EXPECT_EQ(module().intThumbCount, 0);
        EXPECT_EQ(VisibleButtons(), 0);
        EXPECT_FALSE(main().VScroll1.Enabled());
        EXPECT_FALSE(main().cmdCancel.Enabled());
        EXPECT_EQ(main().cmdShow.Enabled(), move.filesAfter > 0);
        EXPECT_EQ(main().GetMousePointer(), toolkit::MousePointer::Default);
        EXPECT_TRUE(AllOf(main().Picture4.Image().Pixels(), ProgressBack()));
        // The new folder builds normally afterwards.
        if (move.filesAfter > 0) {
            // Replaces the callback that moves away. In the last case the folder has six files, so
            // the old callback would meet a third image again and end this run too.
            DuringPump([](int) {});
            PressShow();
            EXPECT_EQ(main().ImageList1.ListImages.Count(), move.filesAfter);
            EXPECT_EQ(module().intThumbCount, move.filesAfter);
        }
    }
}

TEST_F(BuildRunTest, ShowPressedInThePumpAfterAFolderChangeStartsNoSecondRun) {
    StartProgram();
    MakeFolder("two");
    testsupport::WriteSolidPicture(HostC("two") / "a.bmp", 10, 10, 0x00FF00);
    testsupport::WriteSolidPicture(HostC("two") / "b.bmp", 10, 10, 0x00FF00);
    OpenFolderOf(5);
    bool changed = false;
    DuringPump([&](int images) {
        // The flag matters for the last PressShow: the new folder has two files, so that run also
        // reaches two images and would otherwise trigger the callback again.
        if (images != 2 || changed) return;
        changed = true;
        main().Dir.SetPath("C:\\two");
        // Show is enabled for the new folder while the outer run is still on the stack, which is
        // what makes a nested press possible. A failed ASSERT here leaves only the callback, not
        // the test.
        ASSERT_TRUE(main().cmdShow.Enabled());
        main().cmdShow.Press();
    });
    PressShow();
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 0);
    EXPECT_EQ(module().intThumbCount, 0);
    EXPECT_TRUE(main().cmdShow.Enabled());
    // Once the outer run has returned, the same button builds the new folder as usual.
    PressShow();
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 2);
}

TEST_F(BuildRunTest, ClosingTheMainWindowDuringTheRunEndsItWithoutTouchingTheWindow) {
    OpenFolderOf(6);
    DuringPump([&](int images) {
        if (images == 2) main().Unload();
    });
    PressShow();
    EXPECT_FALSE(main().Loaded());
    // The second image was appended before the pump and stays in the list, but the run ends before
    // counting it, hence two images and a count of one.
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 2);
    EXPECT_EQ(module().intThumbCount, 1);
    EXPECT_FALSE(main().VScroll1.Enabled()) << "the run's end was not reached";
}

TEST_F(BuildRunTest, AFileOpenedInTheViewerDuringTheRunLetsTheRunGoOn) {
    OpenFolderOf(4);
    DuringPump([&](int images) {
        // Selecting a file in the list opens it in the viewer. The folder stays the same, so the
        // run has no reason to end.
        if (images == 2) main().File.SetListIndex(0);
    });
    PressShow();
    EXPECT_TRUE(viewer().Visible());
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 4);
    EXPECT_EQ(module().intThumbCount, 4);
}

}  // namespace
