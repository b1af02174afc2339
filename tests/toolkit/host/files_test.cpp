/*
 * Reads and replaces whole files through drive paths and checks the bytes, modes, inodes and
 * folder entries left on the host side. ReadWholeFile has three outcomes: the bytes, nullopt for a
 * missing file, and an Error for one that is there but cannot be read. ReplaceFile is driven down
 * both of its ways, a new file put in the old one's place and a write into the old file where the
 * folder is read-only, with failures forced in each. CreateFolders is checked last, for the modes
 * it gives and for a file standing in its way.
 */
#include "toolkit/host/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>

#include "support/fixtures.h"
#include "support/permissions.h"
#include "toolkit/host/error.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// The length is given because of the zero bytes: without it the string would end before the first
// one, after 8 of the 12 bytes. The lone carriage return and the bytes that are not valid UTF-8
// would show any conversion of text on the way.
const std::string kBytes("C:\\a\r\n\x89\xE6\x00\xFF\r\x00", 12);

// Counts what lies directly in the folder, so a leftover temporary file shows whatever its name
// is.
int Entries(const fs::path& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

// Lets files grow only to `limit` bytes while it lives, as a disk that is full would.
class FileSizeLimit {
  public:
    // The limit holds for the whole process, not just for the file under test, so the object
    // should live only around the call that is meant to fail.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails
        // with EFBIG instead, which the code under test can report.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit reduced = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        reduced.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &reduced);
    }
    // The limit is lifted before the signal gets its old handler back, so no write can meet the
    // limit while the signal is deadly.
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
    // An empty file gives an empty string, not nullopt, which is kept for a file that is not
    // there.
    EXPECT_EQ(toolkit::ReadWholeFile("C:\\empty.dat"), std::string());
}

TEST(ReadWholeFile, TellsAMissingFileFromAnUnreadableOne) {
    testsupport::TestDrives drives;
    EXPECT_EQ(toolkit::ReadWholeFile("C:\\add.dat"), std::nullopt);
    // A missing folder on the way counts as a missing file too, not as an error.
    EXPECT_EQ(toolkit::ReadWholeFile("C:\\no folder\\add.dat"), std::nullopt);
    fs::create_directory(drives.C() / "folder.dat");
    EXPECT_THROW(toolkit::ReadWholeFile("C:\\folder.dat"), toolkit::Error);
    WriteBytes(drives.C() / "locked.dat", "x");
    fs::permissions(drives.C() / "locked.dat", fs::perms::none);
    // Root may read a file whatever its mode says, so the mode set above is not enough by itself
    // to bring about the refusal.
    testsupport::ObeyPermissions obey;
    try {
        toolkit::ReadWholeFile("C:\\locked.dat");
        ADD_FAILURE() << "read a file without the right to";
    } catch (const toolkit::Error& error) {
        EXPECT_EQ(error.Description(), "アクセスが拒否されました。");
    }
}

// A named pipe would hold the program for good, waiting for a writer; a device is no file of ours.
// Both are refused at once, like a file that cannot be read.
TEST(ReadWholeFile, RefusesAnythingButARegularFileWithoutWaiting) {
    testsupport::TestDrives drives;
    const fs::path pipe = drives.C() / "pipe.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The link leads to a device, so the check has to look at what the link names, not at the
    // link.
    fs::create_symlink("/dev/null", drives.C() / "device.dat");
    for (const char* path : {"C:\\pipe.dat", "C:\\device.dat"}) {
        SCOPED_TRACE(path);
        // The read runs in a thread of its own, so that a read that hangs ends in a failed
        // expectation after ten seconds rather than a test that never returns.
        auto reading = std::async(std::launch::async, [path] {
            try {
                toolkit::ReadWholeFile(path);
                return std::string("read");
            } catch (const toolkit::Error& error) {
                return error.Description();
            }
        });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read waits for a writer";
            // A writer lets the waiting read go, so that the test can end.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            // Opening without blocking succeeds only if a reader is waiting. Closing again gives
            // that reader the end of the file, and get() below can return.
            if (writer >= 0) ::close(writer);
        }
        EXPECT_EQ(reading.get(), "通常のファイルではありません。");
    }
}

TEST(ReplaceFile, CreatesAndReplacesWithExactlyTheBytes) {
    testsupport::TestDrives drives;
    // The contents shrink from 12 bytes to 7 to none, so a tail left over from the longer one
    // before would show. The first round creates the file, the others replace it.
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
    // A new file put in place of the old one would come with a mode of its own, so the old mode,
    // here 0640, has to be carried over.
    toolkit::ReplaceFile("C:\\add.dat", "new");
    EXPECT_EQ(fs::status(drives.C() / "add.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Every failure leaves the old file whole, and no other file beside it.
TEST(ReplaceFile, AFailureLeavesTheOldFileWholeAndNothingElse) {
    testsupport::TestDrives drives;
    const std::string old = "C:\\Photos\r\nD:\\old\r\n";
    const fs::path file = drives.D() / "add.dat";
    // 65536 bytes against a limit of 1024, so the write breaks off after it has begun, not before.
    const std::string large(std::size_t{64} * 1024, 'x');
    const auto expectFailure = [](const std::string& bytes, const std::string& reason) {
        try {
            toolkit::ReplaceFile("D:\\add.dat", bytes);
            ADD_FAILURE() << "saved";
        } catch (const toolkit::Error& error) {
            EXPECT_EQ(error.Description(), reason);
        }
    };
    WriteBytes(file, old);
    {
        SCOPED_TRACE("read-only folder and read-only file");
        // Both ways are closed here: no new file can be made in the folder, and the file itself
        // has no write bit.
        fs::permissions(file, fs::perms::owner_read);
        testsupport::ReadOnlyFolder readOnly(drives.D());
        expectFailure("new\r\n", "アクセスが拒否されました。");
    }
    // With the write bit back, the failures that follow come from the size limit and not from the
    // permissions.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(file), old);
    {
        SCOPED_TRACE("disk full during the write");
        FileSizeLimit full(1024);
        // The limit gives EFBIG, so the reason is a file too large and not a full disk.
        expectFailure(large, "ファイルが大きすぎます。");
    }
    EXPECT_EQ(ReadBytes(file), old);
    {
        SCOPED_TRACE("disk full while writing in place in a read-only folder");
        testsupport::ReadOnlyFolder readOnly(drives.D());
        // The old list is only 19 bytes long, so it still fits under the limit when it has to be
        // put back after the large write fails.
        FileSizeLimit full(1024);
        expectFailure(large, "ファイルが大きすぎます。");
    }
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(Entries(drives.D()), 1) << "a temporary file was left behind";
    // ReplaceFile makes no folders: a path into a missing one is an error, although the same path
    // read would give nullopt.
    EXPECT_THROW(toolkit::ReplaceFile("D:\\gone\\add.dat", "x"), toolkit::Error);
    EXPECT_THROW(toolkit::ReplaceFile("E:\\add.dat", "x"), toolkit::Error);  // no medium
}

// A user who takes the write right away from the file keeps it as it is.
TEST(ReplaceFile, LeavesAFileTheUserMayNotWriteAsItIs) {
    testsupport::TestDrives drives;
    const fs::path file = drives.C() / "add.dat";
    WriteBytes(file, "C:\\kept\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    // The folder stays writable here, so a new file could be renamed over the old one without ever
    // asking for its write bit. The refusal has to come from the file's own mode.
    testsupport::ObeyPermissions obey;
    try {
        toolkit::ReplaceFile("C:\\add.dat", "C:\\new\r\n");
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const toolkit::Error& error) {
        EXPECT_EQ(error.Description(), "アクセスが拒否されました。");
    }
    EXPECT_EQ(ReadBytes(file), "C:\\kept\r\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(Entries(drives.C()), 1);
}

// Where no new file can be made beside it, a file the user may write is written in place.
TEST(ReplaceFile, WritesAWritableFileInPlaceInAReadOnlyFolder) {
    testsupport::TestDrives drives;
    const fs::path file = drives.D() / "add.dat";
    // The old text has 27 bytes and the new one 8, so a write in place that did not shorten the
    // file would leave 19 old bytes behind.
    WriteBytes(file, "C:\\a much longer old list\r\n");
    const auto inode = [&] {
        struct stat status {};
        ::stat(file.c_str(), &status);
        return status.st_ino;
    };
    const auto before = inode();
    {
        testsupport::ReadOnlyFolder readOnly(drives.D());
        toolkit::ReplaceFile("D:\\add.dat", "C:\\new\r\n");
    }
    EXPECT_EQ(ReadBytes(file), "C:\\new\r\n");
    // The same inode shows that the old file itself was written; a file renamed into its place
    // would have brought another.
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(Entries(drives.D()), 1);
}

// A linked add.dat stays a link; the file it names gets the bytes, wherever it lies.
TEST(ReplaceFile, FollowsASymbolicLinkToItsFile) {
    testsupport::TestDrives drives;
    fs::create_directory(drives.D() / "real");
    WriteBytes(drives.D() / "real" / "favorites.dat", "old\r\n");
    // The target is relative and holds from the folder of the link, not from the working folder of
    // the program.
    fs::create_symlink("real/favorites.dat", drives.D() / "add.dat");
    fs::create_symlink(drives.D() / "add.dat", drives.C() / "add.dat");  // a chain of two
    for (const char* path : {"D:\\add.dat", "C:\\add.dat"}) {
        SCOPED_TRACE(path);
        // The path doubles as the content, so the second round cannot pass on bytes that the first
        // one wrote.
        toolkit::ReplaceFile(path, path);
        EXPECT_TRUE(fs::is_symlink(drives.D() / "add.dat"));
        EXPECT_TRUE(fs::is_symlink(drives.C() / "add.dat"));
        EXPECT_EQ(ReadBytes(drives.D() / "real" / "favorites.dat"), path);
        // A temporary file would lie beside the real file, not beside the link, so this is the
        // folder to count.
        EXPECT_EQ(Entries(drives.D() / "real"), 1);
    }
}

// What stands at the path is no file to write: a folder, a named pipe that no one reads.
TEST(ReplaceFile, RefusesAFolderOrAPipeAndLeavesItThere) {
    testsupport::TestDrives drives;
    fs::create_directory(drives.C() / "folder.dat");
    ASSERT_EQ(::mkfifo((drives.C() / "pipe.dat").c_str(), 0600), 0);
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"C:\\folder.dat", "ファイルではなくフォルダです。"},
        {"C:\\pipe.dat", "通常のファイルではありません。"},
    };
    // The two reasons differ: a folder is named as such, while a pipe falls under the general
    // refusal of what is not a regular file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            toolkit::ReplaceFile(c.path, "x");
            ADD_FAILURE() << "saved";
        } catch (const toolkit::Error& error) {
            EXPECT_EQ(error.Description(), c.reason);
        }
    }
    EXPECT_TRUE(fs::is_directory(drives.C() / "folder.dat"));
    EXPECT_TRUE(fs::is_fifo(drives.C() / "pipe.dat"));
    EXPECT_EQ(Entries(drives.C()), 2);
}

TEST(CreateFolders, MakesTheMissingFoldersForTheUserAlone) {
    testsupport::TestDrives drives;
    toolkit::CreateFolders("D:\\config\\orvindel");
    ASSERT_TRUE(fs::is_directory(drives.D() / "config" / "orvindel"));
    // The folder in between was made by the same call and must be just as private as the last one.
    for (const fs::path& folder : {drives.D() / "config", drives.D() / "config" / "orvindel"}) {
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // Folders that are already there are no error, so a caller need not look first.
    EXPECT_NO_THROW(toolkit::CreateFolders("D:\\config\\orvindel"));
    // A regular file stands where a folder is needed, so nothing can be made below it.
    WriteBytes(drives.C() / "file", "");
    EXPECT_THROW(toolkit::CreateFolders("C:\\file\\orvindel"), toolkit::Error);
}

}  // namespace
