/*
 * Runs the whole program against an add.dat on test drives and checks the list, the menu, the
 * message boxes and the bytes left on disk. Start-up reads the file into colBookMark and fills the
 * menu from it; a registration saves at once, and unloading the main window saves again. A failed
 * save therefore shows two warnings in one run, while a failed read shows none until the first
 * save. Guards that change permissions have to be in place before the step they are meant to
 * affect, which is why many tests use inner scopes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "about/frm_about.h"
#include "favorites/bookmarks.h"
#include "favorites_fixture.h"
#include "support/example_favorites.h"
#include "support/permissions.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class FavoritesFileTest : public testsupport::FavoritesTest {};

const std::string& kExample = testsupport::kExampleFavorites;

TEST_F(FavoritesFileTest, TheExampleFileLoadsAndSavesAsItsTwentyBytes) {
    WriteBytes(AddDat(), kExample);
    StartProgram();
    EXPECT_EQ(Favorites(), (Texts{"C:\\Photos", "D:\\画像"}));
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\Photos", "D:\\画像"}));
    main().Unload();
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
}

TEST_F(FavoritesFileTest, RegisteringTheExampleFoldersSavesTheTwentyBytes) {
    // Register is given a full path here, so the folder is made beforehand. The bare name Photos
    // is registered as C:\Photos.
    fs::create_directories(drives_.D() / "画像");
    StartProgram();
    Register("Photos");
    Register("D:\\画像");
    main().Unload();
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
}

// Hand-edited files: what the list and the menu hold after start-up, and what shutdown writes.
TEST_F(FavoritesFileTest, HandEditedFilesLoadAndSaveSo) {
    struct Case {
        const char* what;
        std::string file;
        Texts favorites;
        std::string saved;
    } cases[] = {
        {"three lines in order and case",
         "C:\\b\r\nc:\\A\r\nD:\\Mixed\r\n",
         {"C:\\b", "c:\\A", "D:\\Mixed"},
         "C:\\b\r\nc:\\A\r\nD:\\Mixed\r\n"},
        {"a comma inside a path", "C:\\a,b\r\n", {"C:\\a,b"}, "C:\\a,b\r\n"},
        {"the last line without CR LF", "C:\\a\r\nC:\\b", {"C:\\a", "C:\\b"}, "C:\\a\r\nC:\\b\r\n"},
        {"duplicate and empty lines",
         "\r\nC:\\a\r\n\r\nc:\\A\r\nC:\\b\r\nC:\\a\r\n\r\n",
         {"C:\\a", "C:\\b"},
         "C:\\a\r\nC:\\b\r\n"},
        {"a line that is not code page 932, kept where it stood",
         "C:\\Caf\xE9\r\nC:\\b\r\n",
         {"C:\\b"},
         "C:\\Caf\xE9\r\nC:\\b\r\n"},
        {"an empty file", "", {}, ""},
    };
    // Unloading saves the list although nothing was registered, so the saved bytes show what
    // loading dropped or completed: a second C:\a and the empty lines disappear, and a missing
    // last CR LF is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(AddDat(), c.file);
        MessageBoxes boxes;
        StartProgram();
        EXPECT_EQ(Favorites(), c.favorites);
        EXPECT_EQ(MenuCaptions(), c.favorites);
        main().Unload();
        EXPECT_TRUE(boxes.All().empty());
        EXPECT_EQ(ReadBytes(AddDat()), c.saved);
        // The old program is destroyed before the next case writes its file and starts another
        // one.
        program_.reset();
    }
}

TEST_F(FavoritesFileTest, WithoutAFileTheListIsEmptyAndShutdownWritesNoBytes) {
    MessageBoxes boxes;
    StartProgram();
    EXPECT_EQ(colBookMark().Count(), 0);
    // The menu's item 0 exists without favorites, so an upper bound of 0 means that no folder is
    // shown.
    EXPECT_EQ(main().mnuBookMark_Fold.UBound(), 0);
    main().Unload();
    EXPECT_TRUE(boxes.All().empty());
    ASSERT_TRUE(fs::exists(AddDat()));
    // The empty file left by the shutdown must load as quietly as a missing one, which the second
    // start checks.
    EXPECT_EQ(fs::file_size(AddDat()), 0u);
    StartProgram();
    EXPECT_EQ(colBookMark().Count(), 0);
    EXPECT_TRUE(boxes.All().empty());
}

TEST_F(FavoritesFileTest, RegisteredFoldersComeBackInTheNextRun) {
    StartProgram();
    Register("a,b");
    Register("Zeta");
    Register("D:\\");
    Restart();
    EXPECT_EQ(Favorites(), (Texts{"C:\\a,b", "C:\\Zeta", "D:\\"}));
    EXPECT_EQ(MenuCaptions(), Favorites());
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\a,b\r\nC:\\Zeta\r\nD:\\\r\n");
}

TEST_F(FavoritesFileTest, TheFileLiesInTheExecutablesFolderWithOneBackslashAtARoot) {
    StartProgram();
    for (const auto& [folder, file] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\", "C:\\add.dat"}, {"D:\\bin", "D:\\bin\\add.dat"}}) {
        favorites::BookMarks bookMarks(program().module(), main().mnuBookMark_Fold, {folder});
        EXPECT_EQ(bookMarks.FilePath(), file);
    }
}

// Where add.dat lives is settled at start-up: a folder that turns read-only during the run, with no
// file in it, gets the warning at the registration, which saves at once, and again at shutdown,
// and the rest of the shutdown takes place.
TEST_F(FavoritesFileTest, ASaveIntoAFolderMadeReadOnlyWarnsAndShutsDown) {
    StartProgram();
    const std::string folder = MakeFolder("new");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        Register(folder);
        EXPECT_EQ(boxes.All().size(), 1u) << "the registration's save warns at once";
        // The failed save does not undo the registration: the entry stays in the menu for the rest
        // of the run.
        EXPECT_EQ(MenuCaptions(), Texts{"C:\\new"});
        main().Unload();
    }
    ASSERT_EQ(boxes.All().size(), 2u);
    for (const auto& box : boxes.All()) {
        EXPECT_TRUE(box.warning);
        EXPECT_EQ(box.title, "Orvindel");
        EXPECT_EQ(
            box.text,
            "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nアクセスが拒否されました。");
    }
    EXPECT_FALSE(fs::exists(AddDat()));
    EXPECT_FALSE(fs::exists(UserAddDat()));
    // Counting the folder's content also catches a temporary file that a failed save might leave
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(drives_.C()), {}), 1) << "only the folder new";
    EXPECT_FALSE(main().Loaded());
    EXPECT_FALSE(program().FullScreen().Loaded());
    EXPECT_FALSE(program().About().Loaded());
    EXPECT_FALSE(dialog().Loaded());
}

// A read-only add.dat is kept as it is, and the user is told that the list was not saved, at the
// registration and at shutdown: the mode says so, for root as for a user whom the kernel stops.
TEST_F(FavoritesFileTest, AReadOnlyFileIsNotReplaced) {
    const struct {
        const char* who;
        // With obey set the test runs under ObeyPermissions, and without it the file's mode alone
        // has to stop the save.
        bool obey;
        fs::perms mode;
    } cases[] = {
        {"a user, 0440", true, fs::perms::owner_read | fs::perms::group_read},
        {"root, 0444", false,
         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
        {"root, 0400", false, fs::perms::owner_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The previous case left the file read-only, so it is removed before a new one is written.
        fs::remove(AddDat());
        WriteBytes(AddDat(), kExample);
        fs::permissions(AddDat(), c.mode);
        MessageBoxes boxes;
        {
            // The guard is declared outside the if so that it lasts from the start-up to the
            // shutdown; inside, it would end before the program starts.
            std::optional<testsupport::ObeyPermissions> obey;
            if (c.obey) obey.emplace();
            StartProgram();
            EXPECT_EQ(Favorites(), (Texts{"C:\\Photos", "D:\\画像"}));
            Register("new");
            EXPECT_EQ(MenuCaptions(), (Texts{"C:\\Photos", "D:\\画像", "C:\\new"}));
            main().Unload();
        }
        ASSERT_EQ(boxes.All().size(), 2u);
        for (const auto& box : boxes.All()) {
            EXPECT_TRUE(box.warning);
            EXPECT_EQ(
                box.text,
                "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nアクセスが拒否されました。");
        }
        EXPECT_EQ(ReadBytes(AddDat()), kExample);
        // An unchanged mode shows, besides the bytes, that no new file took the old one's place.
        EXPECT_EQ(fs::status(AddDat()).permissions() & fs::perms::all, c.mode);
        EXPECT_FALSE(fs::exists(UserAddDat()));
        EXPECT_FALSE(program().About().Loaded());
        program_.reset();
    }
}

TEST_F(FavoritesFileTest, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
    WriteBytes(AddDat(), kExample);
    fs::create_directories(drives_.D() / "new");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        // Starting under the guard makes the choice of place see a read-only folder. The writable
        // file still keeps add.dat there, and saving must then do without creating another file
        // beside it.
        StartProgram();
        Register("D:\\new");
        main().Unload();
    }
    EXPECT_TRUE(boxes.All().empty());
    EXPECT_EQ(ReadBytes(AddDat()), kExample + "D:\\new\r\n");
    EXPECT_FALSE(fs::exists(UserAddDat()));
}

// Lets an open() that waits on the pipe go after a deadline, so that a program that would wait
// for good fails the test instead of hanging it.
class PipeWatchdog {
  public:
    // The thread sleeps until Stop sets done_ or ten seconds pass. The predicate is checked before
    // the wait, so a Stop that comes first is not missed. The path is captured by value because
    // the thread can outlast the constructor's argument.
    explicit PipeWatchdog(const fs::path& pipe)
        : thread_([this, pipe] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
                  fired_ = true;
                  // Opening the writing end releases a reader that is blocked in open(), and
                  // closing it gives that reader an end of file. With O_NONBLOCK the call fails at
                  // once when nobody reads, so the watchdog itself cannot hang.
                  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                  if (writer >= 0) ::close(writer);
              }
          }) {}
    // A std::thread that is destroyed while joinable ends the process, so the destructor joins it
    // even when a test leaves early.
    ~PipeWatchdog() { Stop(); }
    // Whether the deadline had passed.
    bool Stop() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        // The join comes before fired_ is read, so the thread can no longer write it. A second
        // call, as from the destructor, finds nothing to join and returns the same answer.
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool fired_ = false;
    // Members are initialized in the order they are declared. The thread uses the mutex, the
    // condition and both flags at once, so it has to stay last.
    std::thread thread_;
};

// A named pipe in add.dat's place would hold the start-up for good. It is a file that cannot be
// read: the list starts empty, and the pipe is still there after shutdown.
TEST_F(FavoritesFileTest, ANamedPipeInsteadOfTheFileDoesNotHoldTheStartUp) {
    ASSERT_EQ(::mkfifo(AddDat().c_str(), 0600), 0);
    MessageBoxes boxes;
    // The watchdog must be running before the start-up, which could otherwise block this thread
    // with nobody left to release it.
    PipeWatchdog watchdog(AddDat());
    StartProgram();
    EXPECT_FALSE(watchdog.Stop()) << "the start-up waited on the pipe";
    EXPECT_EQ(colBookMark().Count(), 0);
    EXPECT_TRUE(boxes.All().empty()) << "start-up reads quietly";
    Register("new");
    main().Unload();
    ASSERT_EQ(boxes.All().size(), 2u) << "at the registration and at shutdown";
    for (const auto& box : boxes.All()) {
        // Searching backwards from position 0 can only match at the very start, so this checks a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(box.text.rfind("お気に入りを保存できませんでした。\r\nC:\\add."
                                 "dat\r\n通常のファイルではありません。",
                                 0),
                  0u);
    }
    EXPECT_TRUE(fs::is_fifo(AddDat()));
}

// A file that is there but cannot be read at start-up is not overwritten by a list that lacks
// its entries; the user is told at each save.
TEST_F(FavoritesFileTest, AFileThatCouldNotBeReadIsNotOverwritten) {
    WriteBytes(AddDat(), kExample);
    fs::permissions(AddDat(), fs::perms::none);
    MessageBoxes boxes;
    {
        // The guard covers only the start-up, where the read has to fail. The registration and the
        // shutdown happen after it has ended and still must not replace the file.
        testsupport::ObeyPermissions obey;
        StartProgram();
    }
    EXPECT_TRUE(boxes.All().empty()) << "start-up reads quietly";
    EXPECT_EQ(colBookMark().Count(), 0);
    Register("new");
    main().Unload();
    ASSERT_EQ(boxes.All().size(), 2u) << "at the registration and at shutdown";
    for (const auto& box : boxes.All()) {
        EXPECT_TRUE(box.warning);
        EXPECT_EQ(box.text.rfind("お気に入りを保存できませんでした。\r\nC:\\add.dat\r\n", 0), 0u);
    }
    // The file has no permissions at all, so an ordinary user needs the read bit back before the
    // bytes can be compared.
    fs::permissions(AddDat(), fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
    EXPECT_FALSE(main().Loaded());
}

TEST_F(FavoritesFileTest, ClearingTheMenuLeavesOnlyItemZeroAndFillingBringsTheItemsBack) {
    WriteBytes(AddDat(), "C:\\a\r\nC:\\b\r\nC:\\c\r\n");
    StartProgram();
    // This second object works on the running program's own menu and list, so its changes show in
    // MenuCaptions.
    favorites::BookMarks bookMarks(program().module(), main().mnuBookMark_Fold, {"C:\\"});
    bookMarks.ClearBookMarkMenu();
    EXPECT_EQ(main().mnuBookMark_Fold.UBound(), 0);
    EXPECT_TRUE(main().mnuBookMark_Fold.IsLoaded(0));
    bookMarks.FillBookMarkMenu();
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\b", "C:\\c"}));
    bookMarks.ClearBookMarkMenu();
    // The menu is already down to item 0 here, so clearing it once more must be harmless. Filling
    // takes its items from colBookMark, and an emptied list adds none.
    colBookMark().Clear();
    EXPECT_NO_THROW(bookMarks.ClearBookMarkMenu());
    bookMarks.FillBookMarkMenu();
    EXPECT_EQ(main().mnuBookMark_Fold.UBound(), 0);
}

}  // namespace
