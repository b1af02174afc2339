/*
 * Checks that a file's stamp changes when the file does, and that a StampTaker delivers stamps
 * without holding up its caller. A stamp can be taken from a program path, a host path or an open
 * descriptor, and all three must agree. With a StampTaker, Ask hands in the paths and returns a
 * handle, and Wait must report success before the handle's stamps are read.
 */
#include "toolkit/host/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/fixtures.h"
#include "support/no_threads.h"
#include "support/stalling_medium.h"

namespace fs = std::filesystem;

namespace {

TEST(FileStampTest, TellsAFileFromItselfChangedAndFromAnythingElse) {
    const testsupport::TestDrives drives;
    testsupport::WriteBytes(drives.C() / "a.bmp", "1234");
    testsupport::WriteBytes(drives.C() / "b.bmp", "1234");
    fs::create_directory(drives.C() / "folder");
    ASSERT_EQ(::mkfifo((drives.C() / "fifo.bmp").c_str(), 0600), 0);

    const auto a = toolkit::StampOf("C:\\a.bmp");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size, 4);
    EXPECT_EQ(toolkit::StampOf("C:\\a.bmp"), a) << "the same file, unchanged";
    EXPECT_NE(toolkit::StampOf("C:\\b.bmp"), a) << "another file, the same bytes";
    // A missing name, a folder, a pipe and a path on an absent drive give an empty result.
    for (const char* none : {"C:\\missing.bmp", "C:\\folder", "C:\\fifo.bmp", "Q:\\a.bmp"}) {
        EXPECT_FALSE(toolkit::StampOf(none)) << none;
    }

    const fs::path file = drives.C() / "a.bmp";
    // Moves only the time, by 1000 ns; the size stays 4, so a comparison by size alone would miss
    // it.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::nanoseconds(1000));
    const auto touched = toolkit::StampOf("C:\\a.bmp");
    ASSERT_TRUE(touched);
    EXPECT_NE(touched, a) << "written again";
    EXPECT_EQ(touched->inode, a->inode);
    testsupport::WriteBytes(file, "12345");
    EXPECT_EQ(toolkit::StampOf("C:\\a.bmp")->size, 5);
}

TEST(FileStampTest, ARewriteThatPutsTheTimesBackStillShowsAndEveryWayOfTakingItAgrees) {
    const testsupport::TestDrives drives;
    const fs::path file = drives.C() / "a.bmp";
    testsupport::WriteBytes(file, "1234");
    testsupport::WriteBytes(drives.C() / "new.bmp", "5678");
    const auto before = toolkit::StampOf("C:\\a.bmp");
    ASSERT_TRUE(before);
    EXPECT_EQ(toolkit::StampOfHost(file), before);
    // Opened before the overwrite and kept open, so that a later check shows whether the path
    // still leads to this same file and not to a replacement.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(toolkit::StampOfOpen(fd), before);

    ASSERT_TRUE(testsupport::OverwriteKeepingTimes(file, drives.C() / "new.bmp"));
    const auto after = toolkit::StampOf("C:\\a.bmp");
    ASSERT_TRUE(after);
    // Inode, size and modification time all match, as the next checks confirm, so something else
    // in the stamp has to tell the two apart.
    EXPECT_NE(after, before) << "the same inode, size and modification time, new bytes";
    EXPECT_EQ(after->inode, before->inode);
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->modifiedNanoseconds, before->modifiedNanoseconds);
    EXPECT_EQ(toolkit::StampOfOpen(fd), after) << "the open file is the file at the path";
    ::close(fd);

    const int folder = ::open(drives.C().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_FALSE(toolkit::StampOfOpen(folder)) << "only a regular file has a stamp";
    ::close(folder);
    EXPECT_FALSE(toolkit::StampOfOpen(-1));
}

TEST(StampTakerTest, TakesTheStampsInTheOrderAskedWithOrWithoutAThread) {
    const testsupport::TestDrives drives;
    testsupport::WriteBytes(drives.C() / "a.bmp", "1234");
    testsupport::WriteBytes(drives.C() / "b.bmp", "12345");
    // Out of name order and with a gap in the middle: the answers must be 5 bytes, none, 4 bytes,
    // so a missing file keeps its place.
    const std::vector<fs::path> paths = {drives.C() / "b.bmp", drives.C() / "missing.bmp",
                                         drives.C() / "a.bmp"};
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "a thread of its own" : "no thread can start");
        std::optional<testsupport::NoThreads> noThreads;
        // Built before the taker, so that threads are already unavailable when it starts, and
        // destroyed after it.
        if (!threads) noThreads.emplace();
        toolkit::StampTaker taker;
        const auto ask = taker.Ask(paths);
        ASSERT_TRUE(taker.Wait(ask, std::chrono::seconds(5)));
        ASSERT_EQ(ask->stamps.size(), 3u);
        EXPECT_EQ(ask->stamps[0], toolkit::StampOfHost(paths[0]));
        EXPECT_EQ(ask->stamps[0]->size, 5);
        EXPECT_FALSE(ask->stamps[1]);
        EXPECT_EQ(ask->stamps[2]->size, 4);
    }
}

TEST(StampTakerTest, AMediumThatStopsAnsweringHoldsUpOnlyItsThread) {
    const testsupport::TestDrives drives;
    const testsupport::TempFolder source;
    testsupport::WriteBytes(source / "a.bmp", "1234");
    fs::create_directory(drives.C() / "share");
    // Declared after both folders, so it is destroyed before the one it serves and the one it is
    // mounted in.
    testsupport::StallingMedium medium(source.Path(), drives.C() / "share");
    if (!medium.Mounted()) GTEST_SKIP() << "no FUSE here";
    {
        // This scope ends while the medium is still stalled: a destructor that joined the thread
        // would hang here, since Resume comes only afterwards.
        toolkit::StampTaker taker;
        medium.Stall();
        const auto ask = taker.Ask({drives.C() / "share" / "a.bmp"});
        EXPECT_FALSE(taker.Wait(ask, std::chrono::milliseconds(100)));
        // Gone with its thread still in the stat.
    }
    // The stat returns now, into a taker that is gone.
    medium.Resume();
    toolkit::StampTaker again;
    const auto ask = again.Ask({drives.C() / "share" / "a.bmp"});
    ASSERT_TRUE(again.Wait(ask, std::chrono::seconds(5)));
    EXPECT_EQ(ask->stamps[0]->size, 4);
}

}  // namespace
