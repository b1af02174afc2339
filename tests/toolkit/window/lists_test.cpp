/*
 * Drives the file, folder and drive lists on a form with simulated keys, help events and signals,
 * and compares what the controls report with the rows of the Qt widgets beneath them. Files and
 * folders are first made on disk below the test drives and then reached through Windows paths, so
 * C:\shown is the folder "shown" in drives.C(). The drive lists read a drive table installed for
 * the whole program, so a test installs its table before it builds the list. HangingShare supplies
 * such a table with a mount that does not answer, and a watchdog thread bounds how long that can
 * block.
 */
#include "toolkit/window/lists.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/mounts.h"
#include "support/fixtures.h"
#include "toolkit/host/drives.h"
#include "toolkit/picture/picture.h"
#include "toolkit/window/widgets.h"

namespace fs = std::filesystem;

namespace {

using toolkit::Twips;

// "画像" in code page 932, as a name copied from an old Windows disk reads on Linux.
const std::string kShiftJisPicture = "\x89\xe6\x91\x9c";

// Members are built in order and destroyed in reverse, so the drives are there before the form and
// outlast it. The controls are locals of each test and go before the form they were built on.
class ListsTest : public ::testing::Test {
  protected:
    // Key tests call this before they set the focus, since a widget gets the keyboard focus only
    // in an active window. A failed ASSERT here leaves this helper alone; the test that called it
    // runs on.
    void ShowForm() {
        form.Show();
        ASSERT_TRUE(testsupport::Activate(form.Window()));
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    // Walks the tree depth first, parents before their children, so the first text is the root row
    // "C:\". The texts are what the rows show, which for odd names differs from the bytes on disk.
    static std::vector<std::string> Shown(const toolkit::FolderList& dir) {
        std::vector<std::string> texts;
        auto* tree = static_cast<QTreeWidget*>(dir.Widget());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            texts.push_back((*it)->text(0).toStdString());
        }
        return texts;
    }

    testsupport::TestDrives drives;
    toolkit::Form form{{"test", toolkit::BorderStyle::FixedSingle, 6000, 6000}};
};

TEST_F(ListsTest, FocusEnteringTheFileListPicksNothingUntilTheUserDoes) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        testsupport::WriteBytes(drives.C() / name, "x");
    }
    toolkit::CommandButton before(form, Twips{0, 0, 1000, 375}, "before");
    toolkit::FileList list(form, Twips{0, 600, 1500, 1500});
    toolkit::CommandButton after(form, Twips{0, 2400, 1000, 375}, "after");
    // The list sits between the two buttons, so Tab from the first and Shift+Tab from the last
    // both land in it.
    toolkit::SetTabOrder({&before, &list, &after});
    list.SetPattern("*.bmp");
    list.SetPath("C:\\");
    std::vector<int> clicks;
    list.OnClick = [&] { clicks.push_back(list.ListIndex()); };
    ShowForm();
    const struct {
        const char* what;
        toolkit::Control& from;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Tab", before, Qt::NoModifier}, {"Shift+Tab", after, Qt::ShiftModifier}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // The first pass leaves entry 0 picked. Setting the path again must drop that pick, or the
        // second pass would not find -1.
        list.SetPath("C:\\");
        way.from.SetFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return way.from.HasFocus(); }));
        QTest::keyClick(Focused(), Qt::Key_Tab, way.modifiers);
        ASSERT_TRUE(list.HasFocus());
        // Focus alone leaves the index at -1 and raises no click.
        EXPECT_EQ(list.ListIndex(), -1);
        EXPECT_TRUE(clicks.empty());
        // The first arrow picks the first entry, and says so.
        QTest::keyClick(Focused(), Qt::Key_Down);
        EXPECT_EQ(list.ListIndex(), 0);
        EXPECT_EQ(clicks, std::vector<int>{0});
        EXPECT_TRUE(static_cast<QListWidget*>(list.Widget())->item(0)->isSelected());
        clicks.clear();
    }
    // End picks the last, a typed letter the entry it starts.
    list.SetPath("C:\\");
    // The focus is still in the list. With a.bmp, b.bmp and c.bmp at 0, 1 and 2, End reports 2 and
    // the letter B then adds 1 to the same log.
    QTest::keyClick(Focused(), Qt::Key_End);
    EXPECT_EQ(clicks, std::vector<int>{2});
    QTest::keyClick(Focused(), Qt::Key_B);
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
}

TEST_F(ListsTest, FilesAndFoldersAreInTheOrderOfTheDesktopAndStayInIt) {
    const std::vector<std::string> names = {"img10", "Img1", "img2", "b",  "A",    "a2",
                                            "a",     "_x",   "9",    "10", "写真", "あ"};
    for (const auto& name : names) {
        // Each name becomes both a file and a folder, so one expected order serves both lists. The
        // names are created in a different order from the expected one, so creation order cannot
        // pass by chance.
        testsupport::WriteBytes(drives.C() / (name + ".jpg"), "x");
        fs::create_directory(drives.C() / name);
    }
    // Case ignored, numbers by value; "a" and "A" collate alike and keep an order by their bytes.
    const std::vector<std::string> order = {"_x", "9",    "10",   "A",     "a",  "a2",
                                            "b",  "Img1", "img2", "img10", "あ", "写真"};
    toolkit::FileList list(form, Twips{0, 0, 1500, 1500});
    list.SetPattern("*.jpg");
    toolkit::FolderList dir(form, Twips{1500, 0, 1500, 1500});
    // The second pass sets the same paths again and expects the same rows, which matters most for
    // "A" and "a": a tie left open could come out either way round.
    for (int read = 0; read < 2; ++read) {
        list.SetPath("C:\\");
        std::vector<std::string> files;
        files.reserve(list.ListCount());
        for (int i = 0; i < list.ListCount(); ++i) files.push_back(list.List(i));
        std::vector<std::string> expected;
        expected.reserve(order.size());
        for (const auto& name : order) expected.push_back(name + ".jpg");
        EXPECT_EQ(files, expected);
        dir.SetPath("C:\\");
        std::vector<std::string> folders = Shown(dir);
        folders.erase(folders.begin());  // C:\ itself
        EXPECT_EQ(folders, order);
    }
}

TEST_F(ListsTest, TheKeyboardEntersFoldersAtAnyDepth) {
    fs::path deepest = drives.C();
    std::vector<std::string> paths = {"C:\\"};
    for (int level = 1; level <= 12; ++level) {
        const std::string name = "level" + std::to_string(level);
        deepest /= name;
        // paths[n] is the folder at depth n. The root already ends in a backslash, so level 1
        // starts from "C:" instead: "C:\level1", then "C:\level1\level2".
        paths.push_back((level == 1 ? "C:" : paths.back()) + "\\" + name);
    }
    fs::create_directories(deepest);
    toolkit::FolderList dir(form, Twips{0, 0, 1935, 1560});  // as in the main window
    ShowForm();
    dir.SetFocus();
    for (int level = 1; level <= 12; ++level) {
        // Each folder holds exactly one subfolder, so Down from the folder shown reaches its
        // child, and Return enters it and brings the next level into the tree. A failed step ends
        // the test, as every later one builds on it.
        QTest::keyClick(dir.Widget(), Qt::Key_Down);
        QTest::keyClick(dir.Widget(), Qt::Key_Return);
        ASSERT_EQ(dir.Path(), paths[level]);
    }
    // Up goes back up the open folders, one level a key.
    QTest::keyClick(dir.Widget(), Qt::Key_Up);
    QTest::keyClick(dir.Widget(), Qt::Key_Return);
    EXPECT_EQ(dir.Path(), paths[11]);
}

TEST_F(ListsTest, AFolderNameCutByTheListShowsWholeInATooltip) {
    const std::string longName = "natural-history-museum-photos";
    fs::create_directory(drives.C() / longName);
    toolkit::FolderList dir(form, Twips{0, 0, 1935, 1560});
    dir.SetPath("C:\\" + longName);
    ShowForm();
    auto* tree = static_cast<QTreeWidget*>(dir.Widget());
    // Sends the help event straight to the viewport at the middle of the row, so no mouse has to
    // rest there. An empty result means that no tooltip is visible.
    const auto tipOver = [&](QTreeWidgetItem* item) {
        const QPoint at = tree->visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    // The root is asked first, while no tooltip is up. Qt has one tooltip for the whole program,
    // and one left from the long name could be taken for the root's.
    EXPECT_EQ(tipOver(root), "");  // "C:\" fits
    EXPECT_EQ(tipOver(root->child(0)), longName);
    QToolTip::hideText();
}

TEST_F(ListsTest, ChoosingTheShownFolderAgainRaisesChangeSoItIsReadAnew) {
    fs::create_directory(drives.C() / "shown");
    toolkit::FolderList dir(form, Twips{0, 0, 1935, 1560});
    dir.SetPath("C:\\shown");
    int changes = 0;
    // Attached after the first SetPath, so that entering the folder is not counted.
    dir.OnChange = [&] { ++changes; };
    dir.SetPath("C:\\shown");  // a set from code to the same folder is no change
    EXPECT_EQ(changes, 0);
    ShowForm();
    dir.SetFocus();
    auto* tree = static_cast<QTreeWidget*>(dir.Widget());
    // Return chooses the current row, so this makes sure that the key below chooses the folder
    // already shown and not another.
    ASSERT_EQ(tree->currentItem()->text(0).toStdString(), "shown");
    QTest::keyClick(dir.Widget(), Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dir.Path(), "C:\\shown");
}

// A name keeps its bytes, so that it opens, and shows on one row: code page 932 where its bytes
// are that (a disk from an old Windows machine), a mark for each stray byte, and a mark for each
// control character, which would otherwise split or garble the row.
TEST_F(ListsTest, OddNamesKeepTheirBytesAndShowOnOneRow) {
    const std::string broken = "new\nline";
    // Keys are the bytes on disk, values the text of the row. In "tab\there\x7f" the tab and the
    // delete character each turn into one mark, while the letters stay.
    const std::map<std::string, std::string> shownAs = {
        {kShiftJisPicture, "画像"},
        {"\xff\xfe", "\uFFFD\uFFFD"},  // neither UTF-8 nor code page 932
        {broken, "new\uFFFDline"},
        {"tab\there\x7f", "tab\uFFFDhere\uFFFD"}};
    for (const auto& [name, shown] : shownAs) {
        testsupport::WriteBytes(drives.C() / (name + ".bmp"), "x");
        fs::create_directory(drives.C() / name);
    }
    toolkit::FileList list(form, Twips{0, 0, 1500, 1500});
    list.SetPattern("*.bmp");
    list.SetPath("C:\\");
    ASSERT_EQ(list.ListCount(), static_cast<int>(shownAs.size()));
    auto* items = static_cast<QListWidget*>(list.Widget());
    std::map<std::string, std::string> files, want;
    for (int i = 0; i < list.ListCount(); ++i) {
        // List(i) gives the name with its own bytes and row i the text shown for it, so the map
        // pairs the two and the order of the rows does not matter.
        files[list.List(i)] = items->item(i)->text().toStdString();
    }
    for (const auto& [name, shown] : shownAs) want[name + ".bmp"] = shown + ".bmp";
    EXPECT_EQ(files, want);

    toolkit::FolderList dir(form, Twips{1500, 0, 1935, 1560});
    std::vector<std::string> shownFolders = Shown(dir), wantFolders = {"C:\\"};
    for (const auto& [name, shown] : shownAs) wantFolders.push_back(shown);
    // Both sides are sorted because only the set of names is checked here, not their order.
    std::sort(shownFolders.begin(), shownFolders.end());
    std::sort(wantFolders.begin(), wantFolders.end());
    EXPECT_EQ(shownFolders, wantFolders);
    // Entered as the user does, it is the folder of those bytes.
    ShowForm();
    auto* tree = static_cast<QTreeWidget*>(dir.Widget());
    for (const std::string& name : {kShiftJisPicture, broken}) {
        SCOPED_TRACE(shownAs.at(name));
        dir.SetPath("C:\\");
        dir.SetFocus();
        // The search is recursive because the folders are children of the root row. If nothing
        // matches, value(0) gives null instead of reading past the end, and the path check below
        // fails.
        tree->setCurrentItem(tree->findItems(QString::fromStdString(shownAs.at(name)),
                                             Qt::MatchExactly | Qt::MatchRecursive)
                                 .value(0));
        QTest::keyClick(dir.Widget(), Qt::Key_Return);
        EXPECT_EQ(dir.Path(), "C:\\" + name);
        // The file is written through the real folder and read back through the Windows path, so a
        // count of 1 shows that both lead to the same bytes. The pattern *.bmp still applies.
        testsupport::WriteBytes(drives.C() / name / "inside.bmp", "x");
        list.SetPath(dir.Path());
        EXPECT_EQ(list.ListCount(), 1);
    }
}

// What the viewer shows for a file it cannot show: the message stays Japanese whatever the name's
// bytes, and the name reads as the file list shows it.
TEST(TextPicture, ShowsTheMessageAndTheNameAsTheFileListDoes) {
    const std::string message = "この画像は表示できません。";
    const struct {
        std::string name, shown;
    } cases[] = {{kShiftJisPicture + ".jpg", "画像.jpg"}, {"new\nline.jpg", "new\uFFFDline.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Pictures carry no text to compare, so the one drawn from the raw name must match, pixel
        // for pixel, the one drawn from the readable name.
        const QImage got = toolkit::TextPicture(message, c.name).Pixels();
        const QImage want = toolkit::TextPicture(message, c.shown).Pixels();
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

TEST_F(ListsTest, TheDriveListShowsLabelsAndReadsTheDrivesAgainWhenItOpens) {
    // Replaces the program's drive table. F: shares D:'s folder, as only its letter and label
    // matter here.
    const auto install = [&](bool stickIn) {
        toolkit::DriveTable table;
        table.Add('C', drives.C());
        table.Add('D', drives.D(), "KINGSTON");
        if (stickIn) table.Add('F', drives.D(), "USB STICK");
        table.SetStartFolder("C:\\");
        toolkit::InstallDriveTable(table);
    };
    install(false);
    toolkit::DriveList drive(form, Twips{0, 0, 1935, 300});
    auto* combo = static_cast<QComboBox*>(drive.Widget());
    const auto items = [&] {
        std::vector<std::string> texts;
        texts.reserve(combo->count());
        for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
        return texts;
    };
    // C: was added without a label, so its row shows the path of its folder.
    const std::string c = "C: [" + drives.C().string() + "]";
    EXPECT_EQ(items(), (std::vector<std::string>{c, "D: [KINGSTON]"}));
    install(true);
    EXPECT_EQ(items().size(), 2u);  // nothing reads the drives until the list opens
    ShowForm();
    combo->showPopup();
    EXPECT_EQ(items(), (std::vector<std::string>{c, "D: [KINGSTON]", "F: [USB STICK]"}));
    EXPECT_EQ(combo->currentText().toStdString(), c);
    combo->hidePopup();
    int changes = 0;
    drive.OnChange = [&] { ++changes; };
    combo->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not when the index is set from code, so
    // the test sets the index and then emits the signal itself.
    emit combo->activated(2);
    EXPECT_EQ(drive.Drive(), "F:");
    EXPECT_EQ(changes, 1);
}

// A share whose server has gone: asking it hangs until the test lets it go, at its end or, should
// the list wait for it, after a while, so that the test fails instead of hanging.
class HangingShare {
  public:
    // The thread waits up to ten seconds for letGo and then sets it itself, which frees whoever is
    // still blocked on the share. If letGo is set earlier, the wait ends at once.
    HangingShare()
        : watchdog_([this] {
              std::unique_lock lock(state_->mutex);
              state_->changed.wait_for(lock, std::chrono::seconds(10),
                                       [&] { return state_->letGo; });
              state_->letGo = true;
              state_->changed.notify_all();
          }) {}
    ~HangingShare() {
        {
            // The lock is given up before the join: the watchdog needs the mutex to come out of
            // its wait, so joining while holding it would block for ever.
            const std::lock_guard lock(state_->mutex);
            state_->letGo = true;
            state_->changed.notify_all();
        }
        watchdog_.join();
    }
    HangingShare(const HangingShare&) = delete;
    HangingShare& operator=(const HangingShare&) = delete;

    // The host as a table reads it: the root, a stick, and the share.
    std::shared_ptr<toolkit::VolumeProber> Prober() const {
        // Holds its own reference to the state, not to this object, so a thread still inside the
        // question can finish after the share has been destroyed.
        const auto ask = [state = state_](const fs::path& point) {
            std::unique_lock lock(state->mutex);
            ++state->asked;
            // Only the share blocks; the root and the stick answer at once. Waiting releases the
            // mutex, so other questions get through meanwhile.
            if (point == "/mnt/nas") state->changed.wait(lock, [&] { return state->letGo; });
            return std::optional<std::string>(point == "/" ? "system" : "stick");
        };
        const auto mounts = [] {
            // Laid out as in Linux's /proc/self/mountinfo: the fifth field is the mount point, and
            // the type of file system follows the dash.
            return std::string(
                "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                "40 28 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n"
                "41 28 0:50 / /mnt/nas rw - fuse.sshfs me@nas:/photos rw\n");
        };
        return std::make_shared<toolkit::VolumeProber>(ask, std::chrono::milliseconds(100), mounts);
    }
    // Until the destructor runs, only the watchdog sets the flag, so true means that the ten
    // seconds ran out.
    bool LetGo() const {
        const std::lock_guard lock(state_->mutex);
        return state_->letGo;
    }

  private:
    // Shared by the watchdog, the destructor and the threads that ask, with the mutex guarding its
    // fields. letGo goes from false to true once and is not reset.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool letGo = false;
        int asked = 0;
    };
    // Must stay before watchdog_: members are built in this order, and the thread uses the state
    // as soon as it starts.
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread watchdog_;
};

TEST_F(ListsTest, TheDriveListShowsAShareThatDoesNotAnswerByItsMountPointAndNeverWaitsForIt) {
    // Declared before the list, so it lets go only after the list is gone and the checks are done.
    const HangingShare share;
    toolkit::InstallDriveTable(toolkit::DriveTable::FromHost(share.Prober()));
    toolkit::DriveList drive(form, Twips{0, 0, 1935, 300});
    auto* combo = static_cast<QComboBox*>(drive.Widget());
    const auto items = [&] {
        std::vector<std::string> texts;
        texts.reserve(combo->count());
        for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
        return texts;
    };
    // Letters follow the order of the mounts. The share has given no label, so its mount point
    // stands in.
    const std::vector<std::string> listed = {"C: [system]", "D: [stick]", "E: [/mnt/nas]"};
    EXPECT_EQ(items(), listed);
    ShowForm();
    combo->showPopup();
    EXPECT_EQ(items(), listed);
    combo->hidePopup();
    // Chosen, it changes like any drive; what it holds is not there to enter.
    int changes = 0;
    drive.OnChange = [&] { ++changes; };
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(drive.Drive(), "E:");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(toolkit::Drives().Root('E'));
    // A question to the share returns only once letGo is set, so a list that waited for the answer
    // would have lasted until the watchdog and left the flag true.
    EXPECT_FALSE(share.LetGo()) << "the list waited for the share until the watchdog let it go";
}

TEST_F(ListsTest, TheDriveListDropsDownBelowTheBoxWhateverDriveItShows) {
    toolkit::DriveTable table;
    table.Add('C', drives.C(), "system");
    table.Add('D', drives.D(), "KINGSTON");
    table.Add('F', drives.D(), "USB STICK");
    table.SetStartFolder("C:\\");
    toolkit::InstallDriveTable(table);
    toolkit::DriveList drive(form, Twips{600, 1500, 1935, 300});
    auto* combo = static_cast<QComboBox*>(drive.Widget());
    ShowForm();
    // The first and the last entry. A combo box that lays its current entry over the box would
    // look right for C: but open two rows higher for F:.
    for (const char* letter : {"C:", "F:"}) {
        SCOPED_TRACE(letter);
        drive.SetDrive(letter);
        combo->showPopup();
        // The view sits in a popup window of its own, and that window's position is the one to
        // compare.
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return popup->isVisible(); }));
        // From the box's bottom line down, which Qt lets the list's frame cover.
        const QPoint bottomLeft = combo->mapToGlobal(combo->rect().bottomLeft());
        EXPECT_EQ(popup->geometry().topLeft(), bottomLeft);
        // The drives in their order from the top, C: first.
        const QModelIndex top = combo->view()->indexAt(QPoint(1, 1));
        // Row 0 at the top also shows that the list has not scrolled to reach F:.
        EXPECT_EQ(top.row(), 0);
        combo->hidePopup();
        // Waits until the popup is gone, so that the next pass opens it afresh and does not
        // measure the old one.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !popup->isVisible(); }));
    }
}

}  // namespace
