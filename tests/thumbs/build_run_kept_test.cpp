/*
 * Checks when a thumbnail run draws from thumbnails already in memory and when it has to open a
 * file again. Some tests press Show in the program; others call MakeThumbnails with a RunState of
 * their own, so that they can bound its cache and look into it. The usual course is a first run to
 * fill the memory, a change of file or folder, then a second run compared by pixels. Where opens
 * are counted, the watch is made only after the setup, because writing the pictures and the first
 * run open files too.
 */
#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_watch.h"
#include "thumbs/build_run.h"
#include "thumbs_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FileWatch;
using thumbstest::ThumbsTest;

class BuildRunKeptTest : public ThumbsTest {
  protected:
    // The image list counts from 1 and the vector from 0, so p01.bmp, the list's item 2, is at
    // index 1 here.
    std::vector<QImage> Thumbnails() {
        std::vector<QImage> images;
        for (int k = 1; k <= main().ImageList1.ListImages.Count(); ++k) {
            images.push_back(main().ImageList1.ListImages.Item(k).Pixels());
        }
        return images;
    }
    static int Opens(FileWatch& watch, const std::string& name) {
        return watch.Count(FileWatch::What::Open, name);
    }
    // Counts events, not files: a file opened twice adds two.
    static int AllOpens(FileWatch& watch) {
        int opens = 0;
        for (const auto& event : watch.Events()) opens += event.what == FileWatch::What::Open;
        return opens;
    }
    // A run state whose bound holds this many thumbnails of the canvas.
    thumbs::RunState StateHolding(int thumbnails) {
        // One thumbnail is made first to learn its size in bytes, and the bound is a multiple of
        // that. The state is created after this run, so it starts empty. The folder "measure"
        // stays open, so a caller opens its own afterwards.
        OpenFolderOf(1, "measure");
        PressShow();
        const std::size_t each =
            toolkit::PictureCache::BytesOf(main().ImageList1.ListImages.Item(1));
        thumbs::RunState state;
        state.kept = toolkit::PictureCache(static_cast<std::size_t>(thumbnails) * each);
        return state;
    }
};

TEST_F(BuildRunKeptTest, ShowPressedAgainDrawsTheSameThumbnailsWithoutReadingAFile) {
    OpenFolderOf(5);
    PressShow();
    const std::vector<QImage> first = Thumbnails();
    const QImage lastCanvas = Canvas();
    ASSERT_EQ(first.size(), 5u);

    FileWatch watch(HostC("pics"));
    std::vector<int> progress;
    DuringPump([&](int images) { progress.push_back(images); });
    PressShow();
    EXPECT_TRUE(watch.Events().empty()) << watch.Events().front().name << " was read";
    EXPECT_EQ(Thumbnails(), first);
    EXPECT_EQ(Canvas(), lastCanvas);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5})) << "one image and one pump a file";
    EXPECT_EQ(module().intThumbCount, 5);
    EXPECT_TRUE(main().cmdShow.Enabled());
}

TEST_F(BuildRunKeptTest, AFolderVisitedAgainIsDrawnFromMemory) {
    OpenFolderOf(3, "one");
    PressShow();
    const std::vector<QImage> first = Thumbnails();
    OpenFolderOf(2, "two");
    PressShow();
    ASSERT_EQ(Thumbnails().size(), 2u);

    FileWatch watch(HostC("one"));
    main().Dir.SetPath("C:\\one");
    PressShow();
    EXPECT_TRUE(watch.Events().empty());
    EXPECT_EQ(Thumbnails(), first);
}

TEST_F(BuildRunKeptTest, AFileChangedSinceOrThatFailedIsReadAgain) {
    OpenFolderOf(5);
    // Damaged before the first run, so that both runs meet a file they cannot read.
    testsupport::WriteBytes(HostC("pics") / "p03.bmp", "no picture here");
    PressShow();
    const std::vector<QImage> first = Thumbnails();
    ASSERT_EQ(first.size(), 5u);

    struct Case {
        const char* name;
        int opens;  // on the second run
        bool sameImage;
    };
    const Case cases[] = {
        {"p00.bmp", 0, true},   // as it was
        {"p01.bmp", 1, false},  // another picture in its place
        {"p02.bmp", 1, true},   // the same bytes, written again later
        {"p03.bmp", 1, true},   // damaged: blank both times, and read both times
        {"p04.bmp", 1, false},  // rewritten in place, the same size, its times put back
    };
    testsupport::WritePicture(HostC("pics") / "p01.bmp", 60, 20);
    const fs::path touched = HostC("pics") / "p02.bmp";
    // The time is moved by hand, as the bytes stay the same and only the time can show a change.
    fs::last_write_time(touched, fs::last_write_time(touched) + std::chrono::seconds(5));
    const testsupport::TempFolder elsewhere;
    // The replacement needs the same number of bytes as p04.bmp, or OverwriteKeepingTimes does not
    // hold. Size and modification time then match the old file, and only the change time gives it
    // away.
    testsupport::WriteSolidPicture(elsewhere / "p04.bmp", 36, 18, 0x0000FF);
    ASSERT_TRUE(
        testsupport::OverwriteKeepingTimes(HostC("pics") / "p04.bmp", elsewhere / "p04.bmp"));

    FileWatch watch(HostC("pics"));
    PressShow();
    const std::vector<QImage> second = Thumbnails();
    ASSERT_EQ(second.size(), 5u);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        EXPECT_EQ(Opens(watch, c.name), c.opens) << c.name;
        EXPECT_EQ(second[k] == first[k], c.sameImage) << c.name;
    }
    // The new picture is the one drawn, as a run that keeps nothing draws it.
    thumbs::RunState fresh;
    // With the list emptied and a new state, no earlier thumbnail is at hand, so this run has to
    // draw from the files.
    main().ImageList1.ListImages.Clear();
    thumbs::MakeThumbnails(windows(), fresh);
    EXPECT_EQ(Thumbnails()[1], second[1]);
    EXPECT_EQ(Thumbnails()[4], second[4]);
}

TEST_F(BuildRunKeptTest, ASecondShowDrawsTheWholeFolderFromMemoryPastTheBound) {
    thumbs::RunState state = StateHolding(2);
    OpenFolderOf(5);
    thumbs::MakeThumbnails(windows(), state);
    const std::vector<QImage> first = Thumbnails();
    ASSERT_EQ(first.size(), 5u);

    // Twice, since a run drawn from memory must also leave enough behind for the next one. The
    // cache holds two of the five; the rest can come only from the image list of the run before.
    for (int again = 0; again < 2; ++again) {
        FileWatch watch(HostC("pics"));
        std::vector<int> progress;
        DuringPump([&](int images) { progress.push_back(images); });
        thumbs::MakeThumbnails(windows(), state);
        EXPECT_EQ(AllOpens(watch), 0) << "run " << again + 2;
        EXPECT_EQ(Thumbnails(), first);
        EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(module().intThumbCount, 5);
        EXPECT_LE(state.kept.Bytes(),
                  2 * toolkit::PictureCache::BytesOf(main().ImageList1.ListImages.Item(1)))
            << "what the image list holds counts for nothing more";
    }
}

TEST_F(BuildRunKeptTest, AFolderLeftBehindKeepsOnlyWhatTheBoundHolds) {
    thumbs::RunState state = StateHolding(2);
    OpenFolderOf(5, "one");
    thumbs::MakeThumbnails(windows(), state);
    const std::vector<QImage> first = Thumbnails();
    OpenFolderOf(1, "two");
    // Once the list is empty, only the cache can still hold thumbnails of folder one.
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 0);
    thumbs::MakeThumbnails(windows(), state);
    EXPECT_EQ(state.kept.Count(), 2u) << "the bound: one of each folder";

    FileWatch watch(HostC("one"));
    main().Dir.SetPath("C:\\one");
    thumbs::MakeThumbnails(windows(), state);
    // Of the two places, folder two's thumbnail takes one, which leaves one for folder one: 5 - 1
    // = 4 files to open.
    EXPECT_EQ(AllOpens(watch), 4) << "the last thumbnail of folder one was kept";
    EXPECT_EQ(Thumbnails(), first);
}

TEST_F(BuildRunKeptTest, AFileChangedSinceLetsItsOldThumbnailGoAtOnce) {
    thumbs::RunState state;
    OpenFolderOf(3);
    thumbs::MakeThumbnails(windows(), state);
    ASSERT_EQ(state.kept.Count(), 3u);
    const std::size_t bytes = state.kept.Bytes();
    for (int change = 0; change < 3; ++change) {
        testsupport::WritePicture(HostC("pics") / "p01.bmp", 60 + change, 20);
        const fs::path touched = HostC("pics") / "p01.bmp";
        fs::last_write_time(touched, fs::last_write_time(touched) + std::chrono::seconds(5));
        thumbs::MakeThumbnails(windows(), state);
        // Were old thumbnails of p01.bmp held on to, the count would climb to 4, 5 and 6.
        EXPECT_EQ(state.kept.Count(), 3u) << "change " << change;
        EXPECT_EQ(state.kept.Bytes(), bytes);
    }
    fs::remove(HostC("pics") / "p02.bmp");
    // The folder is not set again after the removal, so this run alone has to bring the count from
    // 3 to 2.
    thumbs::MakeThumbnails(windows(), state);
    EXPECT_EQ(state.kept.Count(), 2u) << "a file gone lets its thumbnail go";
}

}  // namespace
