/*
 * One file is carried through IdentityOf unchanged, touched and rewritten, and set against a twin
 * with equal bytes and against paths that have no identity.
 */
#include "toolkit/host/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

TEST(FileIdentityTest, TellsAFileFromItselfChangedAndFromAnythingElse) {
    const testsupport::TestDrives drives;
    testsupport::WriteBytes(drives.C() / "a.bmp", "1234");
    testsupport::WriteBytes(drives.C() / "b.bmp", "1234");
    fs::create_directory(drives.C() / "folder");
    ASSERT_EQ(::mkfifo((drives.C() / "fifo.bmp").c_str(), 0600), 0);

    const auto a = toolkit::IdentityOf("C:\\a.bmp");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size, 4);
    EXPECT_EQ(toolkit::IdentityOf("C:\\a.bmp"), a) << "the same file, unchanged";
    EXPECT_NE(toolkit::IdentityOf("C:\\b.bmp"), a) << "another file, the same bytes";
    // A missing name, a folder, a named pipe and a drive letter with no such file all give an
    // empty result instead of an exception.
    for (const char* none : {"C:\\missing.bmp", "C:\\folder", "C:\\fifo.bmp", "Q:\\a.bmp"}) {
        EXPECT_FALSE(toolkit::IdentityOf(none)) << none;
    }

    const fs::path file = drives.C() / "a.bmp";
    // One microsecond is enough to make the identity differ, so times must not be compared in
    // whole seconds. The bytes and the inode stay as they were.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::nanoseconds(1000));
    const auto touched = toolkit::IdentityOf("C:\\a.bmp");
    ASSERT_TRUE(touched);
    EXPECT_NE(touched, a) << "written again";
    EXPECT_EQ(touched->inode, a->inode);
    testsupport::WriteBytes(file, "12345");
    EXPECT_EQ(toolkit::IdentityOf("C:\\a.bmp")->size, 5);
}

}  // namespace
