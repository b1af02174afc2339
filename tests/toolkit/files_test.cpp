/*
 * Exercises toolkit::ReadWholeFile and toolkit::ReplaceFile on real files. Each test makes its own
 * TestDrives, reaches files as host paths through drives.C() or drives.D(), and gives the toolkit
 * the same files as drive-letter paths. The other half of each comparison goes through ReadBytes
 * or WriteBytes, so matching mistakes in the toolkit's reader and writer can't cancel out.
 * Failures are provoked by permissions, missing folders, a folder in the file's place or
 * FileSizeLimit.
 */
#include "toolkit/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/fixtures.h"
#include "support/permissions.h"
#include "toolkit/error.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// The explicit length carries the string past the zero byte in the middle. It counts the 11 bytes
// written here and the literal's closing zero.
const std::string kBytes("C:\\a\r\n\x89\xE6\x00\xFF\r", 12);

int Entries(const fs::path& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

// Lets files grow only to `limit` bytes while it lives, as a disk that is full would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ ends the process by default. Ignored, it lets the write that passes the limit
        // fail with an error instead.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit reduced = saved_;
        // Only the soft limit drops. The hard one stays, so the destructor can raise the soft one
        // again without privileges.
        reduced.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &reduced);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(ReadWholeFile, GivesEveryByte) {
    testsupport::TestDrives drives;
    WriteBytes(drives.D() / "add.dat", kBytes);
    EXPECT_EQ(toolkit::ReadWholeFile("D:\\add.dat"), kBytes);
    WriteBytes(drives.C() / "empty.dat", "");
    EXPECT_EQ(toolkit::ReadWholeFile("C:\\empty.dat"), std::string());
}

TEST(ReadWholeFile, TellsAMissingFileFromAnUnreadableOne) {
    testsupport::TestDrives drives;
    EXPECT_EQ(toolkit::ReadWholeFile("C:\\add.dat"), std::nullopt);
    EXPECT_EQ(toolkit::ReadWholeFile("C:\\no folder\\add.dat"), std::nullopt);
    fs::create_directory(drives.C() / "folder.dat");
    EXPECT_THROW(toolkit::ReadWholeFile("C:\\folder.dat"), toolkit::Error);
    WriteBytes(drives.C() / "locked.dat", "x");
    fs::permissions(drives.C() / "locked.dat", fs::perms::none);
    testsupport::ObeyPermissions obey;
    try {
        toolkit::ReadWholeFile("C:\\locked.dat");
        ADD_FAILURE() << "read a file without the right to";
    } catch (const toolkit::Error& error) {
        EXPECT_EQ(error.Description(), "アクセスが拒否されました。");
    }
}

TEST(ReplaceFile, CreatesAndReplacesWithExactlyTheBytes) {
    testsupport::TestDrives drives;
    // 12 bytes, then 7, then none: the first pass creates the file, and the later ones would show
    // a leftover tail if the old file were overwritten without being cut.
    for (const std::string& bytes : {kBytes, std::string("shorter"), std::string()}) {
        toolkit::ReplaceFile("D:\\add.dat", bytes);
        EXPECT_EQ(ReadBytes(drives.D() / "add.dat"), bytes);
        EXPECT_EQ(Entries(drives.D()), 1) << "a temporary file was left behind";
    }
}

TEST(ReplaceFile, KeepsTheOldFilesPermissions) {
    testsupport::TestDrives drives;
    WriteBytes(drives.C() / "add.dat", "old");
    fs::permissions(drives.C() / "add.dat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    toolkit::ReplaceFile("C:\\add.dat", "new");
    EXPECT_EQ(fs::status(drives.C() / "add.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplaceFile, AFailureLeavesTheOldFileWholeAndNothingElse) {
    testsupport::TestDrives drives;
    const std::string old = "C:\\Photos\r\nD:\\old\r\n";
    WriteBytes(drives.D() / "add.dat", old);
    const std::string large(64 * 1024, 'x');
    {
        SCOPED_TRACE("read-only folder");
        testsupport::ReadOnlyFolder readOnly(drives.D());
        try {
            toolkit::ReplaceFile("D:\\add.dat", "new\r\n");
            ADD_FAILURE() << "saved into a read-only folder";
        } catch (const toolkit::Error& error) {
            EXPECT_EQ(error.Description(), "アクセスが拒否されました。");
        }
    }
    EXPECT_EQ(ReadBytes(drives.D() / "add.dat"), old);
    {
        SCOPED_TRACE("disk full during the write");
        // 65536 bytes meet a limit of 1024, so the file can't be written whole. The limit ends
        // with this block, before the checks below.
        FileSizeLimit full(1024);
        EXPECT_THROW(toolkit::ReplaceFile("D:\\add.dat", large), toolkit::Error);
    }
    EXPECT_EQ(ReadBytes(drives.D() / "add.dat"), old);
    EXPECT_EQ(Entries(drives.D()), 1) << "a temporary file was left behind";
    EXPECT_THROW(toolkit::ReplaceFile("D:\\gone\\add.dat", "x"), toolkit::Error);
    EXPECT_THROW(toolkit::ReplaceFile("E:\\add.dat", "x"), toolkit::Error);  // no medium
}

}  // namespace
