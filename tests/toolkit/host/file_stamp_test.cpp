#include "toolkit/host/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/fixtures.h"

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
    for (const char* none : {"C:\\missing.bmp", "C:\\folder", "C:\\fifo.bmp", "Q:\\a.bmp"}) {
        EXPECT_FALSE(toolkit::StampOf(none)) << none;
    }

    const fs::path file = drives.C() / "a.bmp";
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
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(toolkit::StampOfOpen(fd), before);

    ASSERT_TRUE(testsupport::OverwriteKeepingTimes(file, drives.C() / "new.bmp"));
    const auto after = toolkit::StampOf("C:\\a.bmp");
    ASSERT_TRUE(after);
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

}  // namespace
