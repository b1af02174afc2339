/*
 * Exercises CentredPictures, which fetches pictures for a view of a given size on a thread of its
 * own and hands them out through Load. The tests write files into temporary drives, call
 * FetchAhead, wait on the probe's counters until the thread has got somewhere, and then check what
 * Load returns. Solid colours tell old contents from new, and a file watch counts opens to tell a
 * kept picture from one read again. Waiting on the counters matters: without it a Load could run
 * before the fetch and prove nothing about it.
 */
#include "toolkit/picture/centred_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "picture/internal/decode.h"
#include "picture/internal/picture_data.h"
#include "picture/internal/probes.h"
#include "support/file_watch.h"
#include "support/fixtures.h"
#include "support/no_threads.h"
#include "support/stalling_medium.h"
#include "toolkit/host/error.h"

namespace {

namespace fs = std::filesystem;
using toolkit::CentredPictures;
using toolkit::detail::CentredVisiblePart;

// As the viewer asks: its two neighbours, within 1 GiB.
const toolkit::AheadLimits kViewerLimits{1, 2, 1LL << 30};

// A running total over the object's life, not the number held now: it goes on to 3 and 4 in a test
// that has let earlier pictures go.
int Fetched(const CentredPictures& pictures) {
    return toolkit::detail::CentredPicturesProbe::Fetched(pictures);
}
int LoadsWaiting(const CentredPictures& pictures) {
    return toolkit::detail::CentredPicturesProbe::LoadsWaiting(pictures);
}
bool Fetching(const CentredPictures& pictures) {
    return toolkit::detail::CentredPicturesProbe::Fetching(pictures);
}

class CentredPicturesTest : public testing::Test {
  protected:
    fs::path C(const std::string& name) const { return drives_.C() / name; }

    // Rewrites the file with a picture of another colour, its modification time put back, or a
    // second later when `touch` (the clock may not have moved on since the first write). The
    // change time moves on only when the clock has.
    void Rewrite(const std::string& name, int width, int height, unsigned rgb, bool touch) {
        // Read before the write, which moves the modification time on.
        const auto time = fs::last_write_time(C(name));
        testsupport::WriteSolidPicture(C(name), width, height, rgb);
        fs::last_write_time(C(name), touch ? time + std::chrono::seconds(1) : time);
    }

    static unsigned Colour(const toolkit::Picture& picture) {
        // QRgb carries alpha in its top byte; the mask leaves 0xRRGGBB to compare with the colours
        // written.
        return picture.Pixels().pixel(0, 0) & 0xFFFFFF;
    }

    testsupport::TestDrives drives_;
};

TEST_F(CentredPicturesTest, APictureLargerThanTheViewHoldsOnlyWhatTheViewShowsOfIt) {
    testsupport::WritePicture(C("big.jpg"), 1200, 900, "jpeg");
    testsupport::WritePicture(C("big.bmp"), 1200, 900, "bmp");
    testsupport::WritePicture(C("small.bmp"), 300, 200, "bmp");
    CentredPictures pictures(kViewerLimits);
    for (const char* name : {"big.jpg", "big.bmp", "small.bmp"}) {
        SCOPED_TRACE(name);
        const toolkit::Picture whole = toolkit::LoadPicture(std::string("C:\\") + name);
        const toolkit::Picture shown = pictures.Load(std::string("C:\\") + name, 400, 300);
        // The size reported is the whole picture's, although the pixels cover only the visible
        // part: 1200 x 900 for big.jpg, even in a view of 400 x 300.
        EXPECT_EQ(shown.Width(), whole.Width());
        EXPECT_EQ(shown.Height(), whole.Height());
        const QRect part = CentredVisiblePart(QSize(whole.Width(), whole.Height()), {400, 300}, 2);
        EXPECT_EQ(toolkit::detail::PictureAccess::Of(shown)->area, QRectF(part));
        // Cutting the same part out of a full decode must give identical pixels, for the JPEG as
        // well as for the two BMPs.
        EXPECT_EQ(shown.Pixels(), whole.Pixels().copy(part));
    }
}

// One way of treating a file between its fetch and its Load. The width and the touch flag together
// choose how the file is rewritten; readAgain says whether the Load must notice.
struct Change {
    const char* what;
    int width;   // of the picture written over the fetched one; 0: nothing is
    bool touch;  // whether its modification time moves on
    bool readAgain;
};

TEST_F(CentredPicturesTest, AFetchedPictureIsUsedUntilItsFileChanges) {
    const Change changes[] = {
        {"left alone", 0, false, false},
        {"rewritten in place, the same size, its times put back", 40, false, true},
        {"a new modification time", 40, true, true},
        {"a new size", 41, false, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        testsupport::WriteSolidPicture(C("next.bmp"), 40, 30, 0xFF0000);
        // A new object for each change, so that the wait for a total of 1 holds for this round's
        // fetch.
        CentredPictures pictures(kViewerLimits);
        pictures.FetchAhead({"C:\\next.bmp"}, 400, 300);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == 1; }));
        // The 40 wide picture with its times put back matches the fetched one in size and
        // modification time, so this row needs a helper that overwrites the file in place. The 41
        // wide one goes through Rewrite, which also puts the modification time back and leaves the
        // size to give the change away.
        if (change.width == 40 && !change.touch) {
            testsupport::WriteSolidPicture(C("new.bmp"), 40, 30, 0x0000FF);
            ASSERT_TRUE(testsupport::OverwriteKeepingTimes(C("next.bmp"), C("new.bmp")));
        } else if (change.width != 0) {
            Rewrite("next.bmp", change.width, 30, 0x0000FF, change.touch);
        }
        const toolkit::Picture picture = pictures.Load("C:\\next.bmp", 400, 300);
        // The fetched picture was red and what replaces it is blue, so the colour shows which of
        // the two the Load returned.
        EXPECT_EQ(Colour(picture), change.readAgain ? 0x0000FFu : 0xFF0000u);
        EXPECT_EQ(picture.Width(), change.width == 41 ? 41 : 40);
    }
}

TEST_F(CentredPicturesTest, AFetchedPictureIsNotUsedOnceAnotherFileIsRenamedOverIt) {
    testsupport::WriteSolidPicture(C("next.bmp"), 40, 30, 0xFF0000);
    CentredPictures pictures(kViewerLimits);
    pictures.FetchAhead({"C:\\next.bmp"}, 400, 300);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == 1; }));
    // The same size and modification time: only the inode tells them apart.
    testsupport::WriteSolidPicture(C("other.bmp"), 40, 30, 0x0000FF);
    // Copied before the rename, after which the old file's time can no longer be read; the rename
    // itself leaves the modification time of the moved file as it is.
    fs::last_write_time(C("other.bmp"), fs::last_write_time(C("next.bmp")));
    fs::rename(C("other.bmp"), C("next.bmp"));
    EXPECT_EQ(Colour(pictures.Load("C:\\next.bmp", 400, 300)), 0x0000FFu);
}

TEST_F(CentredPicturesTest, OnlyThePathsAskedForLastAreKeptAndClearLetsAllGo) {
    using What = testsupport::FileWatch::What;
    testsupport::WriteSolidPicture(C("a.bmp"), 40, 30, 0xFF0000);
    testsupport::WriteSolidPicture(C("b.bmp"), 40, 30, 0x00FF00);
    CentredPictures pictures(kViewerLimits);
    pictures.FetchAhead({"C:\\a.bmp", "C:\\b.bmp"}, 400, 300);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == 2; }));
    pictures.FetchAhead({"C:\\b.bmp"}, 400, 300);  // a is let go, b kept
    // Turns a blue, so that a red picture still held from the first fetch would show up in the
    // Load below.
    Rewrite("a.bmp", 40, 30, 0x0000FF, false);
    {
        // Started after the files are written, so that it counts the opens of the two Loads and
        // not those of the rewriting.
        testsupport::FileWatch watch(drives_.C());
        EXPECT_EQ(Colour(pictures.Load("C:\\a.bmp", 400, 300)), 0x0000FFu);
        EXPECT_EQ(Colour(pictures.Load("C:\\b.bmp", 400, 300)), 0x00FF00u);
        EXPECT_EQ(watch.Count(What::Open, "a.bmp"), 1) << "let go, so read again";
        EXPECT_EQ(watch.Count(What::Open, "b.bmp"), 0) << "kept";
        EXPECT_EQ(Fetched(pictures), 2) << "nothing fetched again";
    }

    pictures.FetchAhead({"C:\\a.bmp"}, 400, 300);
    // The fetch must have come in before the Clear, or there would be nothing to let go and the
    // open counted below would prove little.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == 3; }));
    pictures.Clear();
    {
        testsupport::FileWatch watch(drives_.C());
        EXPECT_EQ(Colour(pictures.Load("C:\\a.bmp", 400, 300)), 0x0000FFu);
        EXPECT_EQ(watch.Count(What::Open, "a.bmp"), 1) << "let go by the clear";
    }
    // A view of another size is another picture.
    pictures.FetchAhead({"C:\\b.bmp"}, 400, 300);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == 4; }));
    {
        testsupport::FileWatch watch(drives_.C());
        // The fetched picture was cut for 400 x 300, and a Load for 20 x 20 does not take it,
        // although the file is unchanged.
        EXPECT_EQ(Colour(pictures.Load("C:\\b.bmp", 20, 20)), 0x00FF00u);
        EXPECT_EQ(watch.Count(What::Open, "b.bmp"), 1) << "fetched for another view";
    }
}

TEST_F(CentredPicturesTest, WhatCannotBeShownAheadStillFailsWhenAskedFor) {
    testsupport::WriteBytes(C("bad.jpg"), "no picture");
    // Opening a FIFO for reading normally blocks until a writer comes, so a Load that simply
    // opened it would hang here instead of throwing.
    const testsupport::Fifo fifo(C("fifo.bmp"));
    CentredPictures pictures(kViewerLimits);
    // There is no wait after this: the Loads must throw whether they come before, during or after
    // the fetch of the same path.
    pictures.FetchAhead({"C:\\bad.jpg", "C:\\fifo.bmp"}, 400, 300);
    EXPECT_THROW(pictures.Load("C:\\bad.jpg", 400, 300), toolkit::Error);
    EXPECT_THROW(pictures.Load("C:\\fifo.bmp", 400, 300), toolkit::Error);
    EXPECT_THROW(pictures.Load("C:\\missing.bmp", 400, 300), toolkit::Error);
    EXPECT_FALSE(fifo.Rescued());
}

TEST_F(CentredPicturesTest, ADecodeOfTheSameSizeReusesThePixelsNothingShowsAnyMore) {
    testsupport::WritePicture(C("a.jpg"), 1200, 900, "jpeg");
    testsupport::WritePicture(C("b.jpg"), 1300, 950, "jpeg");
    CentredPictures pictures(kViewerLimits);
    toolkit::Picture shown = pictures.Load("C:\\a.jpg", 400, 300);
    // Kept only to compare addresses. constBits is used because bits() would detach shared pixels
    // and give the address of a copy.
    const uchar* bits = shown.Pixels().constBits();
    // Drops the test's handle on the pixels; while it held them, they could not be written over.
    // Both pictures are larger than the view, so the part of b needs as many bytes as the part of
    // a.
    shown = toolkit::Picture();  // the view shows something else now
    pictures.FetchAhead({"C:\\b.jpg"}, 400, 300);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == 1; }));
    const toolkit::Picture next = pictures.Load("C:\\b.jpg", 400, 300);
    EXPECT_EQ(next.Pixels().constBits(), bits);
    // The same address alone is not enough: the contents must be all b's, with nothing of a left
    // in the reused memory.
    EXPECT_EQ(next.Pixels(), toolkit::LoadPicture("C:\\b.jpg")
                                 .Pixels()
                                 .copy(CentredVisiblePart({1300, 950}, {400, 300}, 2)));
}

TEST_F(CentredPicturesTest, ALoadWaitsForTheFetchUnderWayInsteadOfOpeningTheFileAgain) {
    // The fetch is held in its decode by a medium that stops answering, until the Load waits.
    const testsupport::TempFolder source;
    testsupport::WritePicture(source / "slow.jpg", 3000, 2000, "jpeg");
    // The folder must exist before the medium is mounted on it.
    fs::create_directory(C("share"));
    testsupport::StallingMedium medium(source.Path(), C("share"));
    if (!medium.Mounted()) GTEST_SKIP() << "no FUSE here";
    testsupport::FileWatch watch(C("share"));
    CentredPictures pictures(kViewerLimits);
    // Stalled before the fetch is asked for, so that the fetch cannot finish before the Load
    // arrives.
    medium.Stall();
    pictures.FetchAhead({"C:\\share\\slow.jpg"}, 400, 300);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetching(pictures); }));
    int width = 0;
    std::thread load([&] { width = pictures.Load("C:\\share\\slow.jpg", 400, 300).Width(); });
    // Kept in a variable instead of asserted at once: leaving the test with the thread unjoined
    // would end the program. The medium has to resume before the join, because the Load waits for
    // the fetch and the fetch for the medium.
    const bool waited = testsupport::WaitUntil([&] { return LoadsWaiting(pictures) == 1; });
    medium.Resume();
    load.join();
    ASSERT_TRUE(waited) << "the Load did not wait for the fetch";
    EXPECT_EQ(width, 3000);
    EXPECT_EQ(Fetched(pictures), 1);
    // One open for both: the Load took the result of the fetch it had waited for.
    EXPECT_EQ(watch.Count(testsupport::FileWatch::What::Open, "slow.jpg"), 1);
}

TEST_F(CentredPicturesTest, WhatTheFetchCouldNotShowIsNotDecodedAgainWhileItIsUnchanged) {
    testsupport::WriteBytes(C("bad.jpg"), "no picture");
    testsupport::FileWatch watch(drives_.C());
    CentredPictures pictures(kViewerLimits);
    pictures.FetchAhead({"C:\\bad.jpg"}, 400, 300);
    // Not fetching is also true before the fetch has begun, so the file's close is awaited first,
    // as the sign that the fetch has been at it.
    ASSERT_TRUE(watch.WaitClosed("bad.jpg"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Fetching(pictures); }));
    EXPECT_THROW(pictures.Load("C:\\bad.jpg", 400, 300), toolkit::Error);
    // The one open is the fetch's; the Load threw without a second look into the file.
    EXPECT_EQ(watch.Count(testsupport::FileWatch::What::Open, "bad.jpg"), 1);
}

TEST_F(CentredPicturesTest, AFetchStuckInAReadHoldsUpNeitherAnotherLoadNorTheEnd) {
    const testsupport::TempFolder source;
    testsupport::WriteSolidPicture(source / "stall.bmp", 40, 30, 0xFF0000);
    testsupport::WriteSolidPicture(C("other.bmp"), 50, 30, 0x00FF00);
    fs::create_directory(C("share"));
    testsupport::StallingMedium medium(source.Path(), C("share"));
    if (!medium.Mounted()) GTEST_SKIP() << "no FUSE here";
    {
        // The inner block ends the pictures while the medium is still mounted, so their destructor
        // runs with the read outstanding and must return all the same.
        CentredPictures pictures(kViewerLimits);
        pictures.FetchAhead({"C:\\share\\stall.bmp"}, 400, 300);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetching(pictures); }));
        EXPECT_EQ(Colour(pictures.Load("C:\\other.bmp", 400, 300)), 0x00FF00u);
        // Gone with its thread still in the read.
    }
    // The read fails once the medium is gone, into state that only the thread still holds.
}

TEST_F(CentredPicturesTest, WithoutAThreadNothingIsFetchedAndEveryLoadStillDecodes) {
    testsupport::WriteSolidPicture(C("a.bmp"), 40, 30, 0xFF0000);
    testsupport::WriteSolidPicture(C("b.bmp"), 50, 30, 0x00FF00);
    // Declared before the pictures, so that it is in force when they are made and until after they
    // are gone.
    const testsupport::NoThreads noThreads;
    CentredPictures pictures(kViewerLimits);
    pictures.FetchAhead({"C:\\a.bmp", "C:\\b.bmp"}, 400, 300);
    EXPECT_EQ(Colour(pictures.Load("C:\\a.bmp", 400, 300)), 0xFF0000u);
    EXPECT_EQ(pictures.Load("C:\\b.bmp", 400, 300).Width(), 50);
    EXPECT_EQ(Fetched(pictures), 0);
}

TEST_F(CentredPicturesTest, FetchesNoMoreThanTheCallersLimitAllows) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        testsupport::WriteSolidPicture(C(name), 40, 30, 0xFF0000);
    }
    struct Case {
        toolkit::AheadLimits limits;
        int fetched;
    };
    // One picture of 40 x 30 holds 4800 bytes.
    for (const Case& c :
         {Case{{1, 1, 1LL << 20}, 1}, Case{{1, 3, 1LL << 20}, 3}, Case{{1, 3, 2 * 4800LL}, 2}}) {
        SCOPED_TRACE(c.fetched);
        CentredPictures pictures(c.limits);
        // The same three files are asked for in each case. A distance of 1 stops after a; a
        // distance of 3 takes all of them, as 14400 bytes fit into 1 MiB; a budget of 9600 bytes
        // is full after b, although the distance would allow c.
        pictures.FetchAhead({"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}, 400, 300);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Fetched(pictures) == c.fetched; }));
        // Whatever is under way ends; nothing more comes in.
        pictures.Load("C:\\a.bmp", 400, 300);
        // Checked again after a Load, which must not make room for a further fetch.
        EXPECT_EQ(Fetched(pictures), c.fetched);
    }
}

}  // namespace
