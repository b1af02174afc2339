#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "favorites/bookmark_file.h"
#include "favorites_fixture.h"
#include "host/internal/write_faults.h"
#include "support/permissions.h"
#include "toolkit/host/ansi.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/file_lock.h"
#include "toolkit/window/application.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class SavingTest : public testsupport::FavoritesTest {
  protected:
    void StartWith(const std::string& file) {
        WriteBytes(AddDat(), file);
        StartProgram();
    }
    std::vector<QAction*> Actions() {
        std::vector<QAction*> actions;
        for (int i = 1; i <= main().mnuBookMark_Fold.UBound(); ++i) {
            actions.push_back(main().mnuBookMark_Fold[i].Action());
        }
        return actions;
    }
    // Checks the items of the dialog's list that hold these texts and presses OK.
    void Delete(const Texts& texts) {
        WithDialog([&](favorites::frmAddDelete& d) {
            for (int i = 0; i < d.List1.ListCount(); ++i) {
                for (const auto& text : texts) {
                    if (d.List1.List(i) == text) d.List1.SetChecked(i, true);
                }
            }
            d.cmdOK.Press();
        });
    }
};

// A crash or a kill at logout loses nothing: each change is on disk when its command returns.
TEST_F(SavingTest, ARegistrationAndADeletionAreSavedAtOnce) {
    StartWith("C:\\kept\r\nC:\\old\r\n");
    MessageBoxes boxes;
    Register("new");
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\kept\r\nC:\\old\r\nC:\\new\r\n");
    Delete({"C:\\old"});
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\kept\r\nC:\\new\r\n");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\kept", "C:\\new"}));
    EXPECT_TRUE(boxes.All().empty());
}

// Another copy of the program saved the same file meanwhile: each save keeps what it wrote and
// applies only this copy's own additions and deletions; the menu shows the result.
TEST_F(SavingTest, ASaveKeepsWhatAnotherCopySavedMeanwhile) {
    StartWith("C:\\a\r\nC:\\b\r\nC:\\c\r\n");
    MessageBoxes boxes;
    // The other copy deleted C:\b and added C:\other; a foreign line came with it.
    WriteBytes(AddDat(), "C:\\a\r\nC:\\c\r\nC:\\other\r\nC:\\Caf\xE9\r\n");
    Register("mine");
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\a\r\nC:\\c\r\nC:\\other\r\nC:\\mine\r\nC:\\Caf\xE9\r\n");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\c", "C:\\other", "C:\\mine"}));
    // It added C:\later and deleted C:\a; this copy deletes C:\c.
    WriteBytes(AddDat(), "C:\\c\r\nC:\\other\r\nC:\\mine\r\nC:\\later\r\n");
    Delete({"C:\\c"});
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\other\r\nC:\\mine\r\nC:\\later\r\n");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\other", "C:\\mine", "C:\\later"}));
    // Shutdown writes the same again: no change of its own is left to apply.
    WriteBytes(AddDat(), "C:\\other\r\nC:\\later\r\n");
    main().Unload();
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\other\r\nC:\\later\r\n");
    EXPECT_TRUE(boxes.All().empty());
}

TEST(MergeBookmarks, AppliesOnlyThisCopysOwnChangesToTheFileAsItIsNow) {
    const struct Case {
        const char* what;
        Texts onDisk, synced, current, merged;
    } cases[] = {
        {"nothing changed anywhere", {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}},
        {"another copy added", {"a", "b", "x"}, {"a", "b"}, {"a", "b"}, {"a", "b", "x"}},
        {"both added: the other saved first", {"a", "x"}, {"a"}, {"a", "y"}, {"a", "x", "y"}},
        {"both added the same folder, in another case", {"a", "X"}, {"a"}, {"a", "x"}, {"a", "X"}},
        {"this copy deleted", {"a", "b", "c"}, {"a", "b", "c"}, {"a", "c"}, {"a", "c"}},
        {"another copy deleted", {"a", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, {"a", "c"}},
        {"this copy deleted what the other deleted too", {"a"}, {"a", "b"}, {"a"}, {"a"}},
        {"untouched entries keep the file's order",
         {"c", "a", "b"},
         {"a", "b", "c"},
         {"a", "b", "c", "d"},
         {"c", "a", "b", "d"}},
        {"a deletion by case variant", {"A", "b"}, {"a", "b"}, {"b"}, {"b"}},
        {"the file was emptied elsewhere", {}, {"a", "b"}, {"a", "b", "n"}, {"n"}},
        {"no file yet", {}, {}, {"n", "m"}, {"n", "m"}},
    };
    const auto collection = [](const Texts& texts) {
        toolkit::Collection c;
        for (const auto& t : texts) c.Add(t, t);
        return c;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const toolkit::Collection merged =
            favorites::MergeBookmarks(collection(c.onDisk), c.synced, collection(c.current));
        EXPECT_EQ(Texts(merged.begin(), merged.end()), c.merged);
    }
}

// A save waits while another copy holds the lock, and then builds on what that copy wrote.
TEST_F(SavingTest, SavesTakeTurnsUnderTheLock) {
    StartWith("C:\\a\r\n");
    const int folder = ::open(drives_.C().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    std::mutex mutex;
    std::condition_variable started;
    bool registering = false;
    // The other copy, in the middle of its save: its new file is not there yet.
    std::thread other([&] {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return registering; });
        WriteBytes(HostC("add.dat.new"), "C:\\a\r\nC:\\other\r\n");
        fs::rename(HostC("add.dat.new"), AddDat());
        ::flock(folder, LOCK_UN);
    });
    const std::string mine = MakeFolder("mine");
    main().Dir.SetPath(mine);
    {
        std::lock_guard lock(mutex);
        registering = true;
    }
    started.notify_all();
    main().mnuBookMark_Add.Choose();
    other.join();
    ::close(folder);
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\a\r\nC:\\other\r\nC:\\mine\r\n");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\other", "C:\\mine"}));
}

// Another copy of the program, in a process of its own, that holds add.dat's lock until it goes:
// one stopped (Ctrl-Z, a debugger) in the middle of its save.
class LockHolder {
  public:
    explicit LockHolder(const fs::path& folder) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(go_) != 0) throw std::runtime_error("no pipe");
        child_ = ::fork();
        if (child_ == 0) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(go_[0], &byte, 1);
            ::_exit(0);
        }
        char byte = 'n';
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        holds_ = byte == 'y';
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Holds() const { return holds_; }
    void Release() {
        if (child_ <= 0) return;
        (void)!::write(go_[1], "x", 1);
        ::waitpid(child_, nullptr, 0);
        ::close(go_[0]);
        ::close(go_[1]);
        child_ = 0;
    }

  private:
    int go_[2] = {-1, -1};
    pid_t child_ = 0;
    bool holds_ = false;
};

// What the program does while a save waits for the lock: the events that ran under the
// hourglass, which the save shows and the message box after it does not, the paints of the main
// window among them, and what the first of them saw.
class WaitWatch : public QObject {
  public:
    explicit WaitWatch(QWidget* window) : window_(window) {
        window_->installEventFilter(this);
        ticker_.setInterval(20);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            if (toolkit::ScreenMousePointer() != toolkit::MousePointer::Hourglass ||
                QApplication::activeModalWidget() != nullptr) {
                return;
            }
            if (ticks++ == 0) firstPopup = QApplication::activePopupWidget() != nullptr;
            window_->update();
        });
        ticker_.start();
    }
    ~WaitWatch() override { window_->removeEventFilter(this); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == window_ && event->type() == QEvent::Paint && ticks > 0 &&
            QApplication::activeModalWidget() == nullptr) {
            ++paints;
        }
        return false;
    }

    int ticks = 0;
    int paints = 0;
    bool firstPopup = true;

  private:
    QWidget* window_;
    QTimer ticker_;
};

const char* const kInUse =
    "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nほかのプログラムがファイルを使用中です。";

// A copy stopped while it holds add.dat's lock: the registration of another waits for it with the
// menu closed, the hourglass shown and the window painted, then says the file is in use. Later
// saves, the close's among them, say so at once rather than wait as long again, until the lock
// comes free; the registration then saves every change.
TEST_F(SavingTest, ALockThatNeverComesFreeIsWaitedForOnceWithTheWindowPainted) {
    StartWith("C:\\a\r\n");
    struct Patience {
        Patience() { toolkit::faults::SetLockPatience(std::chrono::milliseconds(500)); }
        ~Patience() { toolkit::faults::SetLockPatience(toolkit::FileLock::kPatience); }
        Patience(const Patience&) = delete;
        Patience& operator=(const Patience&) = delete;
    } shortened;
    MessageBoxes boxes;
    {
        LockHolder other(drives_.C());
        ASSERT_TRUE(other.Holds());
        const std::string folder = MakeFolder("new");
        main().Dir.SetPath(folder);
        main().mnuBookMark.Widget()->popup(QPoint(0, 0));
        {
            WaitWatch watch(main().Window());
            main().mnuBookMark_Add.Choose();
            EXPECT_GT(watch.ticks, 2) << "the events ran under the hourglass while the lock was "
                                         "waited for";
            EXPECT_GT(watch.paints, 0) << "the window was painted while the lock was waited for";
            EXPECT_FALSE(watch.firstPopup) << "the menu was closed first";
        }
        ASSERT_EQ(boxes.All().size(), 1u);
        EXPECT_EQ(boxes.All()[0].text, kInUse);
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\new"})) << "the change stays";
        {
            WaitWatch watch(main().Window());
            Register("other");
            EXPECT_EQ(watch.ticks, 0) << "the second save waited";
        }
        ASSERT_EQ(boxes.All().size(), 2u);
        EXPECT_EQ(boxes.All()[1].text, kInUse);
        EXPECT_EQ(ReadBytes(AddDat()), "C:\\a\r\n");
        other.Release();
        Register("third");
        EXPECT_EQ(boxes.All().size(), 2u);
        EXPECT_EQ(ReadBytes(AddDat()), "C:\\a\r\nC:\\new\r\nC:\\other\r\nC:\\third\r\n");
    }
    {
        LockHolder other(drives_.C());
        ASSERT_TRUE(other.Holds());
        Register("fourth");
        ASSERT_EQ(boxes.All().size(), 3u);
        EXPECT_EQ(boxes.All()[2].text, kInUse);
        WaitWatch watch(main().Window());
        main().Unload();
        EXPECT_EQ(watch.ticks, 0) << "the close waited a second time";
        ASSERT_EQ(boxes.All().size(), 4u);
        EXPECT_EQ(boxes.All()[3].text, kInUse);
    }
}

// Registering or deleting one favorite of many changes the items of the entries that changed;
// the others stay the items they were.
TEST_F(SavingTest, TheMenuChangesOnlyByTheEntriesThatChanged) {
    StartWith("C:\\1\r\nC:\\2\r\nC:\\3\r\nC:\\4\r\n");
    const std::vector<QAction*> before = Actions();
    Register("5");
    std::vector<QAction*> after = Actions();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(std::vector<QAction*>(after.begin(), after.begin() + 4), before);
    Delete({"C:\\4", "C:\\5"});
    after = Actions();
    EXPECT_EQ(after, std::vector<QAction*>(before.begin(), before.begin() + 3));
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\1", "C:\\2", "C:\\3"}));
    Delete({"C:\\1"});
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\2", "C:\\3"}));
    EXPECT_EQ(Actions(), std::vector<QAction*>(before.begin(), before.begin() + 2));
}

// A line with a NUL in it would show one folder and enter another: it is kept as it is, and is
// no favorite.
TEST_F(SavingTest, ALineWithANulIsKeptAsItIsAndIsNoFavorite) {
    const std::string withNul("C:\\a\0b\r\n", 8);
    StartWith("C:\\x\r\n" + withNul);
    EXPECT_EQ(MenuCaptions(), Texts{"C:\\x"});
    Register("y");
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\x\r\nC:\\y\r\n" + withNul);
}

// Lines that are no favorites stay where they stood among the entries, each as often as it
// stands, through a registration, a deletion, and a save over what another copy wrote.
TEST_F(SavingTest, LinesThatAreNoFavoritesStayWhereTheyStood) {
    const std::string nul("C:\\x\0y\r\n", 8);
    const std::string cafe = "C:\\Caf\xE9\r\n";
    StartWith("C:\\a\r\n" + cafe + "C:\\b\r\n" + nul + "C:\\c\r\n" + cafe);
    MessageBoxes boxes;
    Register("new");
    EXPECT_EQ(ReadBytes(AddDat()),
              "C:\\a\r\n" + cafe + "C:\\b\r\n" + nul + "C:\\c\r\nC:\\new\r\n" + cafe);
    Delete({"C:\\b"});
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\a\r\n" + cafe + nul + "C:\\c\r\nC:\\new\r\n" + cafe);
    // The other copy deleted C:\a, added C:\other and a line of its own.
    WriteBytes(AddDat(), cafe + nul + "C:\\c\r\n\xFF\r\nC:\\new\r\nC:\\other\r\n" + cafe);
    Register("mine");
    const std::string merged =
        cafe + nul + "C:\\c\r\n\xFF\r\nC:\\new\r\nC:\\other\r\nC:\\mine\r\n" + cafe;
    EXPECT_EQ(ReadBytes(AddDat()), merged);
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\c", "C:\\new", "C:\\other", "C:\\mine"}));
    main().Unload();
    EXPECT_EQ(ReadBytes(AddDat()), merged);
    EXPECT_TRUE(boxes.All().empty());
}

// A symbolic link that loops instead of add.dat: the message names the loop.
TEST_F(SavingTest, ALinkThatLoopsIsNamedInTheWarning) {
    fs::create_symlink("add.dat", AddDat());
    MessageBoxes boxes;
    StartProgram();
    Register("new");
    main().Unload();
    ASSERT_EQ(boxes.All().size(), 2u) << "at the registration and at shutdown";
    for (const auto& box : boxes.All()) {
        EXPECT_EQ(box.text,
                  "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nリンクが循環しています。");
    }
    EXPECT_TRUE(fs::is_symlink(AddDat()));
}

// A write in place that fails and cannot put the old bytes back says that add.dat may be
// damaged and where the copy of the old list is, which was saved before the write.
TEST_F(SavingTest, AFailedWriteInPlaceThatMayHaveDamagedTheFileSaysWhereTheCopyIs) {
    const std::string old = "C:\\a\r\nC:\\b\r\n";
    WriteBytes(AddDat(), old);
    const std::string folder = MakeFolder("new");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        StartProgram();
        toolkit::faults::SetInPlaceWriteError(EIO);
        Register(folder);
        toolkit::faults::SetInPlaceWriteError(0);
    }
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(
        boxes.All()[0].text,
        "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nデバイス I/O エラーです。\r\n"
        "このファイルは壊れている可能性があります。\r\n"
        "書き込む前の一覧のコピーを次の場所に残しました。\r\nD:\\config\\orvindel\\add.dat.bak");
    EXPECT_EQ(ReadBytes(drives_.D() / "config/orvindel/add.dat.bak"), old);
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\b", "C:\\new"})) << "the change stays";
    // Once the medium works again, the next save writes the list, and the copy goes.
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        main().Unload();
    }
    EXPECT_EQ(ReadBytes(AddDat()), old + "C:\\new\r\n");
    EXPECT_FALSE(fs::exists(drives_.D() / "config/orvindel/add.dat.bak"));
    EXPECT_EQ(boxes.All().size(), 1u);
}

const char* const kDamaged =
    "このファイルは壊れている可能性があります。\r\n"
    "書き込む前の一覧のコピーを次の場所に残しました。\r\nD:\\config\\orvindel\\add.dat.bak";
const char* const kRecovered =
    "お気に入りの前回の保存が終わっていません。\r\nC:\\add.dat\r\n"
    "このファイルは壊れている可能性があります。\r\n書き込む前の一覧のコピーも読み込みました。\r\n"
    "コピーは次の保存が終わるまで次の場所に残ります。\r\nD:\\config\\orvindel\\add.dat.bak";

// A medium that keeps failing: the exit save fails as the registration's did. The copy of the old
// list is not replaced by what the failures left, each message says the file may be damaged, the
// next start reads the copy and says so, and only the save that finishes lets the copy go.
TEST_F(SavingTest, TwoFailedWritesInPlaceAndARestartLoseNoOldFavorite) {
    const std::string old = "C:\\a\r\nC:\\b\r\n";
    const fs::path copy = drives_.D() / "config/orvindel/add.dat.bak";
    WriteBytes(AddDat(), old);
    const std::string folder = MakeFolder("new");
    const std::string later = MakeFolder("later");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        StartProgram();
        toolkit::faults::SetInPlaceWriteError(EIO);
        Register(folder);
        ASSERT_EQ(boxes.All().size(), 1u);
        EXPECT_EQ(
            boxes.All()[0].text,
            "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nデバイス I/O エラーです。\r\n" +
                std::string(kDamaged));
        EXPECT_EQ(ReadBytes(AddDat()), "") << "the medium failed once the file was emptied";
        EXPECT_EQ(ReadBytes(copy), old);
        main().Unload();
        toolkit::faults::SetInPlaceWriteError(0);
        ASSERT_EQ(boxes.All().size(), 2u);
        EXPECT_EQ(boxes.All()[1].text, boxes.All()[0].text) << "the exit save says so again";
        EXPECT_EQ(ReadBytes(copy), old) << "the copy is not what the failure left";
        program_.reset();

        StartProgram();
        ASSERT_EQ(boxes.All().size(), 3u);
        EXPECT_EQ(boxes.All()[2].text, kRecovered);
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\b"}));
        EXPECT_TRUE(fs::exists(copy));
        Register(later);
    }
    EXPECT_EQ(boxes.All().size(), 3u);
    EXPECT_EQ(ReadBytes(AddDat()), old + "C:\\later\r\n");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\b", "C:\\later"}));
    EXPECT_FALSE(fs::exists(copy)) << "a save holding the copy's list has finished";
}

// A kill during a save in place leaves the copy of the old list whole and add.dat cut anywhere:
// the next start reads both and says so, and the registration after it saves every favorite of
// either, then lets the copy go.
TEST_F(SavingTest, AKillDuringAWriteInPlaceLosesNoFavoriteAtTheNextStart) {
    const std::string old = "C:\\a\r\nC:\\\x89\xE6\x91\x9C\r\nC:\\b\r\n";  // a, 画像, b
    const std::string saving = old + "C:\\new\r\n";
    const fs::path copy = drives_.D() / "config/orvindel/add.dat.bak";
    const std::string later = MakeFolder("later");
    fs::create_directories(copy.parent_path());
    const struct Case {
        std::size_t cut;
        Texts favorites;
    } cases[] = {
        {0, {"C:\\a", "C:\\画像", "C:\\b"}},
        {4, {"C:\\a", "C:\\画像", "C:\\b"}},                         // inside the first line
        {10, {"C:\\a", "C:\\画像", "C:\\b"}},                        // inside 画
        {old.size() + 5, {"C:\\a", "C:\\画像", "C:\\b"}},            // inside the new line
        {saving.size(), {"C:\\a", "C:\\画像", "C:\\b", "C:\\new"}},  // before the copy went
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        WriteBytes(AddDat(), saving.substr(0, c.cut));
        WriteBytes(copy, old);
        MessageBoxes boxes;
        {
            testsupport::ReadOnlyFolder readOnly(drives_.C());
            StartProgram();
            ASSERT_EQ(boxes.All().size(), 1u);
            EXPECT_EQ(boxes.All()[0].text, kRecovered);
            EXPECT_EQ(MenuCaptions(), c.favorites);
            Register(later);
        }
        EXPECT_EQ(boxes.All().size(), 1u);
        Texts saved = c.favorites;
        saved.push_back("C:\\later");
        EXPECT_EQ(MenuCaptions(), saved);
        std::string bytes;
        for (const auto& entry : saved) bytes += toolkit::ToAnsi(entry).bytes + "\r\n";
        EXPECT_EQ(ReadBytes(AddDat()), bytes);
        EXPECT_FALSE(fs::exists(copy));
        main().Unload();
        program_.reset();
    }
}

// A copy of the old list that cannot be kept means no write in place at all.
TEST_F(SavingTest, NoWriteInPlaceWithoutACopyOfTheOldList) {
    const std::string old = "C:\\a\r\n";
    WriteBytes(AddDat(), old);
    const std::string folder = MakeFolder("new");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        testsupport::ReadOnlyFolder readOnlyConfig(drives_.D());
        StartProgram();
        toolkit::faults::SetInPlaceWriteError(EIO);
        Register(folder);
        toolkit::faults::SetInPlaceWriteError(0);
    }
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text.rfind("お気に入りを保存できませんでした。\r\nC:\\add.dat\r\n", 0),
              0u);
    EXPECT_NE(boxes.All()[0].text.find("D:\\config\\orvindel\\add.dat.bak"), std::string::npos);
    EXPECT_EQ(boxes.All()[0].text.find("壊れている"), std::string::npos);
    EXPECT_EQ(ReadBytes(AddDat()), old);
}

}  // namespace
