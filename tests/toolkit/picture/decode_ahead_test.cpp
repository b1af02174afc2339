/*
 * Exercises DecodeAhead, whose workers decode a list of files ahead of a caller that takes the
 * results by index. The reference in several tests is a run with no workers, where the caller
 * decodes in place; runs with workers must give the same pixels, sizes and errors. Other tests
 * wait on the probe's counters to pin down how far the workers run ahead under the limits of
 * distance and budget. The rest change files behind the workers' backs, or stall their reads, to
 * check what a take returns and that the end does not hang.
 */
#include "toolkit/picture/decode_ahead.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../bench/gif_writer.h"
#include "picture/internal/decode.h"
#include "picture/internal/probes.h"
#include "support/file_watch.h"
#include "support/fixtures.h"
#include "support/no_threads.h"
#include "support/stalling_medium.h"
#include "toolkit/host/error.h"
#include "toolkit/picture/stretch_ahead.h"

namespace {

using toolkit::DecodeAhead;
using toolkit::Placement;

// The longer side across the whole canvas, centred: the thumbnail rule in short.
Placement Fit(int width, int height) {
    // Keeps the divisions below from dividing by zero; the empty placement stands for nothing to
    // draw.
    if (width <= 0 || height <= 0) return {};
    if (width > height) {
        // Whole-number division rounds down: 640 x 480 gives 480 * 70 / 640 = 52 rows, placed at
        // (70 - 52) / 2 = 9 from the top. A very flat picture ends at height 0, as 5000 x 3 does.
        const int h = height * 70 / width;
        return {0, (70 - h) / 2, 70, h};
    }
    // Squares come here too and fill the canvas. A 90 x 2000 picture becomes 90 * 70 / 2000 = 3
    // columns, 33 from the left.
    const int w = width * 70 / height;
    return {(70 - w) / 2, 0, w, 70};
}

// Thumbnails of a 70 x 70 canvas, as the build run makes them, on this many workers.
DecodeAhead Ahead(std::vector<std::string> paths, int workers) {
    toolkit::AheadLimits limits;
    limits.workers = workers;
    // The window grows with the workers: 2 workers may run 6 files ahead, 4 workers 10. Tests
    // below count on these numbers.
    limits.distance = 2 * static_cast<size_t>(workers) + 2;
    limits.budget = 256LL << 20;
    return DecodeAhead(
        std::move(paths), 70,
        [](const toolkit::Picture& decoded) {
            return toolkit::StretchAhead(decoded, 70, 70, Fit(decoded.Width(), decoded.Height()));
        },
        limits);
}

// A running total: taking a picture does not lower it.
int Finished(const DecodeAhead& ahead) {
    return toolkit::detail::DecodeAheadProbe::Finished(ahead);
}
// The number of workers waiting for work.
int Idle(const DecodeAhead& ahead) { return toolkit::detail::DecodeAheadProbe::Idle(ahead); }

class DecodeAheadTest : public testing::Test {
  protected:
    // Pictures of every format, and files that are none, in the program's form of path.
    std::vector<std::string> MixedFolder() {
        const auto& c = drives_.C();
        testsupport::WritePicture(c / "a.jpg", 640, 480, "jpeg");
        testsupport::WritePicture(c / "b.bmp", 300, 500);
        testsupport::WritePicture(c / "c.ico", 32, 32, "ico");
        QImage gif(60, 30, QImage::Format_RGB32);
        gif.fill(qRgb(10, 200, 30));
        testsupport::WriteBytes(c / "d.gif", benchgif::EncodeGif(gif).toStdString());
        testsupport::WriteBytes(c / "e.jpg", "no picture");
        testsupport::WritePicture(c / "f.jpg", 90, 2000, "jpeg");
        testsupport::WritePicture(c / "g.bmp", 5000, 3, "bmp");  // placed 70 x 0: drawn nowhere
        // The tests count on this order: 0 is the 640 x 480 JPEG, 6 the picture drawn nowhere, and
        // 4, 7 and 8 fail, being text, a file never written and a path on drive Q.
        return {"C:\\a.jpg", "C:\\b.bmp", "C:\\c.ico",    "C:\\d.gif",       "C:\\e.jpg",
                "C:\\f.jpg", "C:\\g.bmp", "C:\\gone.bmp", "Q:\\no drive.bmp"};
    }

    testsupport::TestDrives drives_;
};

// What one take gave: a picture with its size, or the text of the error, which is empty when the
// take succeeded.
struct Taken {
    QImage pixels;
    int width = 0;
    int height = 0;
    std::string error;
};

// Takes the files in list order and turns each toolkit::Error into data, so that failures can be
// compared between runs like pictures. Other exceptions pass through and fail the test.
std::vector<Taken> TakeAll(DecodeAhead& ahead, size_t count) {
    std::vector<Taken> all;
    for (size_t i = 0; i < count; ++i) {
        Taken taken;
        try {
            const toolkit::Picture picture = ahead.Take(i);
            taken = {picture.Pixels(), picture.Width(), picture.Height(), ""};
        } catch (const toolkit::Error& error) {
            taken.error = error.Description();
        }
        all.push_back(taken);
    }
    return all;
}

TEST_F(DecodeAheadTest, AnyNumberOfWorkersGivesWhatDecodingInPlaceGives) {
    const auto paths = MixedFolder();
    DecodeAhead inPlace = Ahead(paths, 0);
    ASSERT_EQ(inPlace.Workers(), 0);
    const auto reference = TakeAll(inPlace, paths.size());
    EXPECT_EQ(reference[0].pixels.size(), QSize(70, 52)) << "stretched into its place";
    EXPECT_EQ(reference[0].width, 640);
    EXPECT_EQ(reference[6].width, 5000) << "drawn nowhere, but its size is known";
    for (const size_t bad : {4, 7, 8}) EXPECT_FALSE(reference[bad].error.empty()) << bad;

    // For the nine files these give windows of 4, 8 and 18, so the last one reaches past the end
    // of the list.
    for (const int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        DecodeAhead ahead = Ahead(paths, workers);
        const auto taken = TakeAll(ahead, paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(taken[i].pixels, reference[i].pixels) << paths[i];
            EXPECT_EQ(taken[i].width, reference[i].width) << paths[i];
            EXPECT_EQ(taken[i].height, reference[i].height) << paths[i];
            EXPECT_EQ(taken[i].error, reference[i].error) << paths[i];
        }
    }
}

TEST_F(DecodeAheadTest, OverManyCheapFilesEachTakeIsItsOwnFilesPicture) {
    // Many takes of cheap files, tiny pictures and broken ones, in an order that no window of
    // the workers lines up with.
    const auto& c = drives_.C();
    std::vector<std::string> distinct;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "t" + std::to_string(i) + ".bmp";
        testsupport::WritePicture(c / name, 3 + i, 2 + i);
        distinct.push_back("C:\\" + name);
    }
    testsupport::WriteBytes(c / "broken.bmp", "BM no picture");
    distinct.push_back("C:\\broken.bmp");
    std::vector<std::string> paths;
    // With seven distinct files, every run of seven takes visits each once, in the order 0, 5, 3,
    // 1, 6, 4, 2, and the i / 7 term shifts the next run by one: 1, 6, 4, 2, 0, 5, 3.
    for (size_t i = 0; i < 1500; ++i) paths.push_back(distinct[(i * 5 + i / 7) % distinct.size()]);

    DecodeAhead inPlace = Ahead(distinct, 0);
    const auto reference = TakeAll(inPlace, distinct.size());
    for (const int workers : {2, 6}) {
        SCOPED_TRACE(workers);
        DecodeAhead ahead = Ahead(paths, workers);
        const auto taken = TakeAll(ahead, paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            // The same formula as for the paths above; the two must stay alike, or takes would be
            // compared with the wrong file.
            const size_t k = (i * 5 + i / 7) % distinct.size();
            // ASSERT and not EXPECT, so that one slip in the order does not report hundreds of
            // failures.
            ASSERT_EQ(taken[i].pixels, reference[k].pixels) << i << " " << paths[i];
            ASSERT_EQ(taken[i].width, reference[k].width) << i;
            ASSERT_EQ(taken[i].error, reference[k].error) << i;
        }
    }
}

TEST_F(DecodeAheadTest, ADecodedPictureCountsOnlyForItsPixelsWhileItIsPrepared) {
    // A progressive JPEG's decode holds its coefficients; the picture decoded at 1/8 a hundredth
    // of that, which leaves room for the next decode while it is prepared.
    const std::vector<std::string> paths = {"C:\\a.jpg", "C:\\b.jpg"};
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    for (const char* name : {"a.jpg", "b.jpg"}) {
        QImageWriter writer(QString::fromStdString((drives_.C() / name).string()), "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(image));
    }
    long long decodeHolds = 0;
    toolkit::detail::DecodeRequest request;
    request.coverSide = 70;
    // Adds up the bytes the decoder asks leave for, which gives the budget below a measured size
    // instead of a guessed one.
    request.admit = [&decodeHolds](long long bytes) { decodeHolds += bytes; };
    const auto decoded = toolkit::detail::DecodeFile(drives_.C() / "a.jpg", std::move(request));
    // The premise of the budget below. The pixels come to less than a quarter of a decode, so a
    // picture being prepared beside a second decode needs under 1.25 decodes and fits into 1.5.
    // Were the first still counted as a whole decode, the two would need 2 and the second would
    // have to wait.
    ASSERT_LT(decoded.pixels.sizeInBytes() * 4, decodeHolds);

    // Declared before the DecodeAhead, whose workers use it by reference, so that it is destroyed
    // after it.
    std::atomic<int> preparing{0};
    const auto prepare = [&preparing](const toolkit::Picture& picture) {
        // The first waits for the second to have decoded beside it.
        if (++preparing == 1) testsupport::WaitUntil([&] { return preparing == 2; });
        return picture;
    };
    DecodeAhead ahead(paths, 70, prepare, toolkit::AheadLimits{2, 2, decodeHolds * 3 / 2});
    EXPECT_TRUE(testsupport::WaitUntil([&] { return preparing == 2; }))
        << "the second decode waited for the first picture's preparing";
    // The width of the file, not of the reduced pixels that were prepared.
    EXPECT_EQ(ahead.Take(0).Width(), 800);
    EXPECT_EQ(ahead.Take(1).Width(), 800);
}

TEST_F(DecodeAheadTest, WorkersDecodeAheadOfTheCallerAndNoFurtherThanTheirWindow) {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        // A different width for each file, so that a take can be matched to its index.
        testsupport::WritePicture(drives_.C() / name, 40 + i, 30);
        paths.push_back("C:\\" + name);
    }
    DecodeAhead ahead = Ahead(paths, 2);
    // Two workers may run six files past the caller's place (twice their number, and two).
    // Both waiting for work means that they may start nothing more until the caller moves on.
    const auto settled = [&](int finished) {
        // Waits for at least this many and not for exactly this many, so that workers running too
        // far are caught by the comparison that follows instead of by a timeout. The idle check
        // makes sure that nothing more is about to finish.
        return testsupport::WaitUntil(
            [&] { return Idle(ahead) == 2 && Finished(ahead) >= finished; });
    };
    // Files 0 to 5 fill the window; taking file 0 moves it on by one, which lets in file 6 and
    // makes seven.
    ASSERT_TRUE(settled(6));
    EXPECT_EQ(Finished(ahead), 6);
    ahead.Take(0);
    ASSERT_TRUE(settled(7));
    EXPECT_EQ(Finished(ahead), 7);
    for (size_t i = 1; i < paths.size(); ++i) EXPECT_EQ(ahead.Take(i).Width(), 40 + int(i));
}

TEST_F(DecodeAheadTest, AFifoInTheListIsAnErrorAndNothingWaitsOnIt) {
    testsupport::WritePicture(drives_.C() / "a.bmp", 40, 30);
    testsupport::WritePicture(drives_.C() / "c.bmp", 50, 30);
    const testsupport::Fifo fifo(drives_.C() / "b.bmp");
    // Without workers the caller meets the FIFO itself, and must get an error there too instead of
    // blocking in an open.
    for (const int workers : {0, 2}) {
        DecodeAhead ahead = Ahead({"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}, workers);
        EXPECT_EQ(ahead.Take(0).Width(), 40);
        EXPECT_THROW(ahead.Take(1), toolkit::Error);
        EXPECT_EQ(ahead.Take(2).Width(), 50);
    }
    EXPECT_FALSE(fifo.Rescued());
}

TEST_F(DecodeAheadTest, EndingEarlyThrowsTheRestAwayAndLeavesNoWorkerReading) {
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        testsupport::WritePicture(drives_.C() / name, 1600, 1200, "jpeg");
        paths.push_back("C:\\" + name);
    }
    testsupport::FileWatch watch(drives_.C());
    {
        // Ended by the inner block after a single take, while most of the 40 files are still to
        // come.
        DecodeAhead ahead = Ahead(paths, 4);
        ahead.Take(0);
    }
    // Every file a worker opened is closed again by the time the run's end returns.
    const auto opened = watch.OpenedSince(0);
    for (const std::string& name : opened) {
        EXPECT_EQ(watch.Count(testsupport::FileWatch::What::Close, name), 1) << name;
    }
    // With file 0 taken, the window of 2 * 4 + 2 = 10 reaches file 10, so at most 11 files have
    // been opened.
    EXPECT_LE(opened.size(), 1u + 10u) << "no further than the window";
}

TEST_F(DecodeAheadTest, ThreadsThatCannotStartLeaveTheCallerToDecodeEachFileInTurn) {
    const auto paths = MixedFolder();
    // Made in a lambda called on the spot, so that the reference run is over before threads are
    // forbidden.
    const auto reference = [&] {
        DecodeAhead inPlace = Ahead(paths, 0);
        return TakeAll(inPlace, paths.size());
    }();
    std::vector<Taken> taken;
    {
        const testsupport::NoThreads noThreads;
        DecodeAhead ahead = Ahead(paths, 4);
        // Four workers were asked for; the count tells how many really run.
        EXPECT_EQ(ahead.Workers(), 0);
        taken = TakeAll(ahead, paths.size());
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(taken[i].pixels, reference[i].pixels) << paths[i];
        EXPECT_EQ(taken[i].error, reference[i].error) << paths[i];
    }
}

TEST_F(DecodeAheadTest, TheCallersLimitsSetTheWindowAndAreKeptToWhateverTheWorkers) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        testsupport::WritePicture(drives_.C() / name, 40 + i, 30);
        paths.push_back("C:\\" + name);
    }
    for (const size_t distance : {1u, 3u}) {
        SCOPED_TRACE(distance);
        // Three workers, but the distance decides: with 1, only one file may be ahead. The budget
        // plays no part, since even the widest picture, 51 x 30, takes about 6 KB of the 1 MiB.
        DecodeAhead ahead(paths, 70, nullptr, toolkit::AheadLimits{3, distance, 1LL << 20});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Finished(ahead) == int(distance); }));
        ahead.Take(0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Finished(ahead) == int(distance) + 1; }));
        EXPECT_EQ(Finished(ahead), int(distance) + 1);
        // Without a prepare step, the picture as decoded.
        for (size_t i = 1; i < paths.size(); ++i) {
            EXPECT_EQ(ahead.Take(i).Pixels().width(), 40 + int(i));
        }
    }
}

TEST_F(DecodeAheadTest, AFileChangedAfterAWorkerReadItIsReadAgainAtItsTurn) {
    namespace fs = std::filesystem;
    const fs::path c = drives_.C();
    struct Change {
        const char* what;
        std::function<void(const fs::path&)> apply;
        int width;        // what the file gives at its turn; 0 for an error
        unsigned colour;  // of its first pixel, when it is a solid picture
    };
    const Change changes[] = {
        {"deleted", [](const fs::path& file) { fs::remove(file); }, 0, 0},
        {"overwritten with text",
         [](const fs::path& file) { testsupport::WriteBytes(file, "no picture"); }, 0, 0},
        {"rewritten",
         [](const fs::path& file) { testsupport::WriteSolidPicture(file, 55, 30, 0x00FF00); }, 55,
         0x00FF00},
        {"replaced by a rename, with the same size and time",
         [c](const fs::path& file) {
             // Written beside the target, with the time copied while the old file still exists;
             // the rename then puts another inode under the same name.
             testsupport::WriteSolidPicture(c / "other.bmp", 40, 30, 0x0000FF);
             fs::last_write_time(c / "other.bmp", fs::last_write_time(file));
             fs::rename(c / "other.bmp", file);
         },
         40, 0x0000FF},
        {"rewritten in place, the same size, its times put back",
         [c](const fs::path& file) {
             testsupport::WriteSolidPicture(c / "other.bmp", 40, 30, 0x0000FF);
             // A failed ASSERT returns from this lambda only, so the test goes on to its checks of
             // the picture.
             ASSERT_TRUE(testsupport::OverwriteKeepingTimes(file, c / "other.bmp"));
         },
         40, 0x0000FF},
        {"left alone", [](const fs::path&) {}, 40, 0xFF0000},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Both files are written anew each round, because the change before may have deleted or
        // replaced b.bmp.
        testsupport::WritePicture(c / "a.bmp", 30, 30);
        testsupport::WriteSolidPicture(c / "b.bmp", 40, 30, 0xFF0000);
        testsupport::FileWatch watch(c);
        DecodeAhead ahead(std::vector<std::string>{"C:\\a.bmp", "C:\\b.bmp"}, 70, nullptr,
                          toolkit::AheadLimits{2, 2, 1LL << 20});
        // Both must be decoded before the change is made, or a worker might read the new contents
        // in the first place and the check at the file's turn would go untested.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Finished(ahead) == 2; }));
        change.apply(c / "b.bmp");
        ahead.Take(0);
        if (change.width == 0) {
            EXPECT_THROW(ahead.Take(1), toolkit::Error);
            continue;
        }
        const toolkit::Picture picture = ahead.Take(1);
        EXPECT_EQ(picture.Width(), change.width);
        EXPECT_EQ(picture.Pixels().pixel(0, 0) & 0xFFFFFF, change.colour);
        // Red is the original colour, so this is the row left alone. In the others the change
        // itself or the second reading may open the file too, so their opens are not counted.
        if (change.colour == 0xFF0000) {
            EXPECT_EQ(watch.Count(testsupport::FileWatch::What::Open, "b.bmp"), 1)
                << "a file left alone is read once";
        }
    }
}

TEST_F(DecodeAheadTest, AReadThatNeverAnswersHoldsUpNeitherTheNextFilesNorTheEnd) {
    namespace fs = std::filesystem;
    const testsupport::TempFolder source;
    testsupport::WritePicture(source / "stall.bmp", 30, 30);
    testsupport::WritePicture(source / "b.bmp", 40, 30);
    fs::create_directory(drives_.C() / "share");
    // Declared outside the blocks, so that it is still mounted when each DecodeAhead below ends.
    testsupport::StallingMedium medium(source.Path(), drives_.C() / "share");
    if (!medium.Mounted()) GTEST_SKIP() << "no FUSE here";
    {
        DecodeAhead ahead = Ahead({"C:\\share\\stall.bmp", "C:\\share\\b.bmp"}, 2);
        // Asks with a time limit instead of taking: a Take would have to wait for the read that
        // does not come back.
        EXPECT_FALSE(ahead.Ready(0, std::chrono::milliseconds(100)));
        // The caller gives the file up and goes on with the next, which another worker read.
        ASSERT_TRUE(ahead.Ready(1, std::chrono::seconds(5)));
        // File 0 was never taken, so this also shows that the caller may skip an index.
        EXPECT_EQ(ahead.Take(1).Width(), 40);
        // The end leaves the worker in its read behind instead of waiting for it.
    }
    {
        // Once the medium stops answering stats too, the check at a file's turn waits as well.
        DecodeAhead ahead = Ahead({"C:\\share\\b.bmp"}, 1);
        // The decode is over before the medium stalls, so what keeps Ready waiting below is the
        // look at the file and not the reading of it.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Finished(ahead) == 1; }));
        medium.Stall();
        EXPECT_FALSE(ahead.Ready(0, std::chrono::milliseconds(100)));
    }
    // What the workers left behind comes back to state that only they still hold.
    medium.Resume();
}

}  // namespace
