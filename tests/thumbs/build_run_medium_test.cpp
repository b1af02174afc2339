#include <QImage>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "main/frm_main.h"
#include "support/stalling_medium.h"
#include "thumbs_fixture.h"

namespace {

namespace fs = std::filesystem;
using thumbstest::ThumbsTest;

// A folder on a medium that stops answering: C:\share, served from a folder elsewhere.
class BuildRunMediumTest : public ThumbsTest {
  protected:
    // Files p0.bmp, p1.bmp, then stall2.bmp (whose reads never answer) and z3.bmp.
    bool OpenShare() {
        testsupport::WritePicture(source_ / "p0.bmp", 40, 20);
        testsupport::WritePicture(source_ / "p1.bmp", 44, 22);
        testsupport::WritePicture(source_ / "stall2.bmp", 48, 24);
        testsupport::WritePicture(source_ / "z3.bmp", 52, 26);
        const std::string path = MakeFolder("share");
        medium_ = std::make_unique<testsupport::StallingMedium>(source_.Path(), HostC("share"));
        if (!medium_->Mounted()) return false;
        MakeFolder("other");
        StartProgram();
        main().Dir.SetPath(path);
        return main().File.ListCount() == 4;
    }

    void TearDown() override {
        ThumbsTest::TearDown();
        medium_.reset();
    }

    // Stop pressed, or another folder entered, from the pump.
    struct Ending {
        const char* what;
        std::function<void(main_window::frmMain&)> act;
        int images;      // in the image list after the run
        int thumbCount;  // counted by the run
    };

    testsupport::TempFolder source_;
    std::unique_ptr<testsupport::StallingMedium> medium_;
};

TEST_F(BuildRunMediumTest, AMediumThatStopsAnsweringStatsLeavesStopAndAFolderChangeAnswering) {
    if (!OpenShare()) GTEST_SKIP() << "no FUSE here";
    const Ending endings[] = {
        {"Stop", [](main_window::frmMain& main) { main.cmdCancel.Press(); }, 0, 0},
        {"another folder", [](main_window::frmMain& main) { main.Dir.SetPath("C:\\other"); }, 0, 0},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        main().Dir.SetPath("C:\\share");
        medium_->Stall();
        // The run's first pump comes while the files' stats wait on the medium.
        DuringPump([&](int) { ending.act(main()); });
        PressShow();
        EXPECT_EQ(main().ImageList1.ListImages.Count(), ending.images);
        EXPECT_EQ(module().intThumbCount, ending.thumbCount);
        EXPECT_FALSE(main().cmdCancel.Enabled());
        medium_->Resume();
    }
}

TEST_F(BuildRunMediumTest, AReadThatNeverAnswersGetsABlankThumbnailAtStopAndTheRunEnds) {
    if (!OpenShare()) GTEST_SKIP() << "no FUSE here";
    const Ending endings[] = {
        // The file in the read keeps a blank image and is not counted, as at any Stop.
        {"Stop", [](main_window::frmMain& main) { main.cmdCancel.Press(); }, 3, 2},
        {"another folder", [](main_window::frmMain& main) { main.Dir.SetPath("C:\\other"); }, 0, 0},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        main().Dir.SetPath("C:\\share");
        // Acts at the second pump after the two files before the one that never answers are
        // in: the first is the run's own after the second file, the next one comes while it
        // waits for the third.
        int pumps = 0;
        QTimer pump;
        pump.setInterval(0);
        QObject::connect(&pump, &QTimer::timeout, [&] {
            if (main().ImageList1.ListImages.Count() == 2 && ++pumps == 2) ending.act(main());
        });
        pump.start();
        PressShow();
        EXPECT_EQ(main().ImageList1.ListImages.Count(), ending.images);
        EXPECT_EQ(module().intThumbCount, ending.thumbCount);
        EXPECT_FALSE(main().cmdCancel.Enabled());
        if (ending.images == 3) {
            EXPECT_TRUE(main().cmdShow.Enabled());
            EXPECT_TRUE(AllOf(main().ImageList1.ListImages.Item(3).Pixels(), CanvasBack()))
                << "blank, as a file that cannot be read";
        }
    }
}

TEST_F(BuildRunMediumTest, AMediumPulledDuringTheRunEndsItWithOneWord) {
    if (!OpenShare()) GTEST_SKIP() << "no FUSE here";
    const testsupport::MessageBoxes boxes;
    // Pulled once the first two files are in: the third file's read, under way, fails with it.
    DuringPump([&](int images) {
        if (images == 2) medium_->Pull();
    });
    PressShow();
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 3) << "the file it failed on is blank";
    EXPECT_EQ(module().intThumbCount, 2) << "and not counted, as at Stop";
    EXPECT_FALSE(main().cmdCancel.Enabled());
    EXPECT_TRUE(main().cmdShow.Enabled());
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text, "エラー\r\nデバイスが準備されていません。");
    EXPECT_TRUE(boxes.All()[0].critical);
}

}  // namespace
