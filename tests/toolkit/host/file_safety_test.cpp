/*
 * Checks what ReplaceFile, ReadWholeFile and FileLock do when something stands in the way: missing
 * write bits, a looping link, a folder that takes no new files, a failing write or a held lock.
 * Each test passes program paths such as C:\add.dat to the toolkit and looks at the outcome
 * through the host path of the same file. The scopes of the copy test share one file and its copy,
 * so their order matters.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/internal/write_faults.h"
#include "support/fixtures.h"
#include "support/permissions.h"
#include "toolkit/host/error.h"
#include "toolkit/host/file_lock.h"
#include "toolkit/host/files.h"

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// Gives the outcome of ReplaceFile as text to compare: the description of a toolkit::Error, or
// "saved" when nothing was thrown.
std::string FailureOf(const std::string& path, const std::string& bytes,
                      const std::string& copy = {}) {
    try {
        toolkit::ReplaceFile(path, bytes, copy);
    } catch (const toolkit::Error& error) {
        return error.Description();
    }
    return "saved";
}

// The mode decides, not what the kernel lets root do: a file without a write bit stays.
TEST(FileSafety, AFileWithoutWriteBitsIsLeftAsItIsEvenByRoot) {
    testsupport::TestDrives drives;
    const fs::path file = drives.C() / "add.dat";
    for (const fs::perms mode :
         {fs::perms::owner_read,
          fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
          fs::perms::none}) {
        WriteBytes(file, "C:\\kept\r\n");
        fs::permissions(file, mode);
        EXPECT_EQ(FailureOf("C:\\add.dat", "C:\\new\r\n"), "アクセスが拒否されました。");
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, mode);
        // Mode 0000 would keep an ordinary user from reading the file back, so the owner's read
        // bit is set, but only after the mode itself was checked.
        fs::permissions(file, fs::perms::owner_read);
        EXPECT_EQ(ReadBytes(file), "C:\\kept\r\n");
        // The next round starts from a fresh file, as an ordinary user could not write to this
        // read-only one.
        fs::remove(file);
    }
}

TEST(FileSafety, ALinkThatLoopsIsNamed) {
    testsupport::TestDrives drives;
    // Both targets are relative to the links' own folder: a.dat leads to b.dat and back, which the
    // kernel reports as ELOOP.
    fs::create_symlink("b.dat", drives.C() / "a.dat");
    fs::create_symlink("a.dat", drives.C() / "b.dat");
    EXPECT_EQ(FailureOf("C:\\a.dat", "x"), "リンクが循環しています。");
    try {
        (void)toolkit::ReadWholeFile("C:\\a.dat");
        ADD_FAILURE() << "read";
    } catch (const toolkit::Error& error) {
        EXPECT_EQ(error.Description(), "リンクが循環しています。");
    }
    EXPECT_EQ(toolkit::DescribeError(ELOOP), "リンクが循環しています。");
}

// Writing in place keeps a copy of the old bytes first; it goes once the file is whole, and stays
// where the old bytes could not be put back.
TEST(FileSafety, AWriteInPlaceKeepsACopyOfTheOldBytesUntilTheFileIsWhole) {
    testsupport::TestDrives drives;
    const fs::path file = drives.C() / "add.dat";
    const fs::path copy = drives.D() / "config" / "add.dat.bak";
    const std::string old = "C:\\a\r\nC:\\b\r\n";
    WriteBytes(file, old);
    {
        SCOPED_TRACE("the write succeeds");
        // With no new file possible in the folder, a replacement cannot be made beside add.dat and
        // renamed over it, so the write has to happen in place.
        testsupport::ReadOnlyFolder readOnly(drives.C());
        toolkit::ReplaceFile("C:\\add.dat", "C:\\new\r\n", "D:\\config\\add.dat.bak");
        EXPECT_EQ(ReadBytes(file), "C:\\new\r\n");
        EXPECT_FALSE(fs::exists(copy));
    }
    {
        SCOPED_TRACE("the write fails, and so does putting the old bytes back");
        testsupport::ReadOnlyFolder readOnly(drives.C());
        // Stays set until it is cleared with 0, so restoring the old bytes fails as well.
        toolkit::faults::SetInPlaceWriteError(ENOSPC);
        try {
            toolkit::ReplaceFile("C:\\add.dat", "C:\\newer\r\n", "D:\\config\\add.dat.bak");
            ADD_FAILURE() << "saved";
        } catch (const toolkit::DamagedFile& error) {
            EXPECT_EQ(error.Description(), "ディスクの空き容量が不足しています。");
            EXPECT_EQ(error.Copy(), "D:\\config\\add.dat.bak");
        }
        toolkit::faults::SetInPlaceWriteError(0);
        // The last whole content is what the first scope wrote, not the bytes in old.
        EXPECT_EQ(ReadBytes(copy), "C:\\new\r\n");
    }
    {
        SCOPED_TRACE("a copy left by a write that did not finish is not replaced by what it left");
        testsupport::ReadOnlyFolder readOnly(drives.C());
        toolkit::faults::SetInPlaceWriteError(EIO);
        // add.dat is already damaged here; copying it again before this write would replace the
        // only whole bytes, hence the check that the copy still reads C:\new.
        EXPECT_THROW(
            toolkit::ReplaceFile("C:\\add.dat", "C:\\newest\r\n", "D:\\config\\add.dat.bak"),
            toolkit::DamagedFile);
        toolkit::faults::SetInPlaceWriteError(0);
        EXPECT_EQ(ReadBytes(file), "");
        EXPECT_EQ(ReadBytes(copy), "C:\\new\r\n");
        toolkit::ReplaceFile("C:\\add.dat", "C:\\new\r\nC:\\more\r\n", "D:\\config\\add.dat.bak");
        EXPECT_EQ(ReadBytes(file), "C:\\new\r\nC:\\more\r\n");
        EXPECT_FALSE(fs::exists(copy)) << "the write finished";
    }
    {
        SCOPED_TRACE("a write by rename that finishes lets a copy left before go as well");
        WriteBytes(copy, "C:\\new\r\n");
        toolkit::ReplaceFile("C:\\add.dat", "C:\\new\r\n", "D:\\config\\add.dat.bak");
        EXPECT_FALSE(fs::exists(copy));
    }
    {
        SCOPED_TRACE("no copy can be made: nothing is written");
        fs::remove(copy);
        WriteBytes(file, old);
        testsupport::ReadOnlyFolder readOnly(drives.C());
        testsupport::ReadOnlyFolder readOnlyCopy(drives.D() / "config");
        const std::string failure =
            FailureOf("C:\\add.dat", "C:\\x\r\n", "D:\\config\\add.dat.bak");
        EXPECT_NE(failure.find("D:\\config\\add.dat.bak"), std::string::npos) << failure;
        EXPECT_EQ(ReadBytes(file), old);
    }
}

// The lock is the folder's: a second taker waits until the first lets go.
TEST(FileSafety, TheLockIsHeldUntilItGoes) {
    testsupport::TestDrives drives;
    // flock belongs to an open file description, so this separate open competes with FileLock even
    // within one process.
    const int folder = ::open(drives.C().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    {
        const toolkit::FileLock lock("C:\\add.dat");
        // LOCK_NB turns a held lock into an immediate EWOULDBLOCK; without it the test would wait
        // for a lock it holds itself.
        EXPECT_NE(::flock(folder, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    EXPECT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
    ::flock(folder, LOCK_UN);
    ::close(folder);
    EXPECT_NO_THROW(toolkit::FileLock("E:\\add.dat"));  // no medium: no lock, no error
}

}  // namespace
