/*
 * Checks which folder is chosen for add.dat: the one beside the executable or the user's own
 * settings folder. The fixture builds the folders on test drives and installs them as the
 * program's folders, and PlaceBookmarks then reads them through toolkit::Folders(). Writability
 * decides for a program outside the install folder, while one started from the install folder gets
 * the user's folder regardless. The installed folders are shared state, so they have to be set
 * before PlaceBookmarks is asked.
 */
#include "favorites/bookmark_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/fixtures.h"
#include "support/permissions.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/program_folders.h"
#include "toolkit/window/application.h"

namespace fs = std::filesystem;

namespace {

// The executable's folder is C:\bin, the user's settings folder D:\config, and an install puts
// the program in D:\installed.
class BookmarkPlaceTest : public testing::Test {
  protected:
    BookmarkPlaceTest() {
        fs::create_directories(drives_.C() / "bin");
        fs::create_directories(drives_.D() / "installed");
        toolkit::InstallProgramFolders(
            {drives_.C() / "bin", {drives_.D() / "installed"}, drives_.D() / "config"});
    }
    // The folders outlive the fixture, so the host's are put back for later tests. The body runs
    // before drives_ is destroyed, so the installed paths do not point to drives that are gone.
    ~BookmarkPlaceTest() override {
        toolkit::InstallProgramFolders(toolkit::ProgramFolders::FromHost());
    }

    testsupport::TestDrives drives_;
};

// Either permission is enough: a writable folder can take a new file even where the old one is
// read-only, and a writable file can be saved in place in a read-only folder. With neither, the
// user's folder is chosen.
TEST_F(BookmarkPlaceTest, BesideTheExecutableWhereTheFileOrTheFolderIsWritable) {
    enum class File { None, Writable, ReadOnly };
    const struct Case {
        const char* what;
        bool folderWritable;
        File file;
        bool beside;
    } cases[] = {
        {"writable folder, no file", true, File::None, true},
        {"writable folder, writable file", true, File::Writable, true},
        {"writable folder, read-only file", true, File::ReadOnly, true},
        {"read-only folder, writable file", false, File::Writable, true},
        {"read-only folder, read-only file", false, File::ReadOnly, false},
        {"read-only folder, no file", false, File::None, false},
    };
    const fs::path file = drives_.C() / "bin" / "add.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        if (c.file != File::None) testsupport::WriteBytes(file, "C:\\a\r\n");
        if (c.file == File::ReadOnly) fs::permissions(file, fs::perms::owner_read);
        // Both optionals live in the loop body, so the guard of one case is gone before the next
        // case removes the file.
        std::optional<testsupport::ReadOnlyFolder> readOnly;
        std::optional<testsupport::ObeyPermissions> obey;
        if (c.folderWritable) {
            obey.emplace();
        } else {
            readOnly.emplace(drives_.C() / "bin");
        }
        const favorites::BookmarkPlace place = favorites::PlaceBookmarks(toolkit::Folders());
        if (c.beside) {
            EXPECT_EQ(place.folder, "C:\\bin");
            EXPECT_FALSE(place.userFolder);
            EXPECT_FALSE(place.startingFolder);
        } else {
            EXPECT_EQ(place.folder, "D:\\config\\orvindel");
            EXPECT_TRUE(place.userFolder);
            // The folder that was passed over is kept only when the choice falls on the user's
            // folder; beside the executable it stays empty.
            EXPECT_EQ(place.startingFolder, "C:\\bin");
        }
        // Choosing another place for the file must not change the executable's own folder.
        EXPECT_EQ(toolkit::Drives().ToWindows(toolkit::Folders().executable), "C:\\bin");
    }
}

// Root may write the install folder, and still keeps its file in its own settings folder; a link
// to the install folder is that folder.
TEST_F(BookmarkPlaceTest, AProgramStartedFromTheInstallFolderKeepsTheFilePerUser) {
    fs::create_directory_symlink(drives_.D() / "installed", drives_.D() / "bin");
    for (const fs::path& executable : {drives_.D() / "installed", drives_.D() / "bin"}) {
        SCOPED_TRACE(executable);
        toolkit::InstallProgramFolders(
            {executable, {drives_.D() / "installed"}, drives_.D() / "config"});
        // The file beside the executable is there and writable, which would win in the test above.
        // Here the install folder takes precedence.
        testsupport::WriteBytes(drives_.D() / "installed" / "add.dat", "");
        const favorites::BookmarkPlace place = favorites::PlaceBookmarks(toolkit::Folders());
        EXPECT_EQ(place.folder, "D:\\config\\orvindel");
        EXPECT_TRUE(place.userFolder);
    }
}

}  // namespace
