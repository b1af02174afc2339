/*
 * Drives the toolkit's lists, scroll bar, menus, picture box, labels, buttons and forms through
 * their public calls and through the Qt widgets beneath them, and checks the events they raise and
 * the state they are left in. Handlers count or record what was raised, so a repeated or absent
 * event shows up as a wrong count or sequence. Tests that depend on the keyboard focus show the
 * form, wait until its window is active, and wait again after SetFocus before they send keys or
 * grab a drawing. A modal Show blocks until its form goes away, so the timer that ends it is
 * started beforehand and fires inside the modal loop. The last test of the file covers a control
 * that is disabled while it has the focus.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "support/fixtures.h"
#include "toolkit/host/error.h"
#include "toolkit/host/text.h"
#include "toolkit/window/application.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/menu.h"
#include "toolkit/window/picture_box.h"
#include "toolkit/window/widgets.h"

namespace {

using toolkit::Twips;

// Each test gets a fresh fixture. The controls are locals of the test body and so are destroyed
// before the form they were built on; the form in turn goes before the drives, because members are
// destroyed in reverse order of declaration. Keep drives declared first.
class ControlsTest : public ::testing::Test {
  protected:
    testsupport::TestDrives drives;
    toolkit::Form form{{"test", toolkit::BorderStyle::FixedSingle, 6000, 6000}};
};

TEST_F(ControlsTest, FileListMatchesItsPatternWithCaseIgnoredAndSkipsHiddenFiles) {
    // Three of the seven names should remain: "d.png" and "g" match none of the patterns,
    // "f.jpg.txt" merely contains ".jpg" and does not end in it, and ".e.jpg" would match but is
    // hidden by its leading dot.
    for (const char* name : {"a.JPG", "b.jpeg", "c.Bmp", "d.png", ".e.jpg", "f.jpg.txt", "g"}) {
        testsupport::WriteBytes(drives.C() / name, "x");
    }
    toolkit::FileList list(form, Twips{0, 0, 1500, 1500});
    list.SetPattern("*.bmp;*.jpg;*.jpeg");
    list.SetPath("C:\\");
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(0), "a.JPG");
    EXPECT_EQ(list.List(1), "b.jpeg");
    EXPECT_EQ(list.List(2), "c.Bmp");
    // Filling the list selects nothing: -1 stands for no selection, and 0 is already the first
    // file.
    EXPECT_EQ(list.ListIndex(), -1);
    // A new pattern re-reads the folder by itself, without another SetPath. The question mark
    // stands for one character, so "d.png" fits.
    list.SetPattern("?.png");
    ASSERT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.List(0), "d.png");
}

TEST_F(ControlsTest, FileListSetOfTheSelectedIndexAlwaysRaisesClick) {
    testsupport::WriteBytes(drives.C() / "a.bmp", "x");
    testsupport::WriteBytes(drives.C() / "b.bmp", "x");
    toolkit::FileList list(form, Twips{0, 0, 1500, 1500});
    list.SetPattern("*.bmp");
    list.SetPath("C:\\");
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    list.SetListIndex(1);
    // The index is already 1, yet the click is raised again, which brings the count to 2. This
    // differs from the scroll bar and the drive list, where setting the current value raises
    // nothing.
    list.SetListIndex(1);
    EXPECT_EQ(clicks, 2);
    // With two files the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(list.SetListIndex(2), toolkit::Error);
    // A re-read forgets the selection.
    list.SetPath("C:\\");
    EXPECT_EQ(list.ListIndex(), -1);
}

TEST_F(ControlsTest, KeysInTheFileListRaiseClickForEachMove) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        testsupport::WriteBytes(drives.C() / name, "x");
    }
    toolkit::FileList list(form, Twips{0, 0, 1500, 1500});
    list.SetPattern("*.bmp");
    list.SetPath("C:\\");
    // The starting row is set before the handler is attached, so its own click is not recorded.
    // From row 0, Down, Down and Up then give 1, 2, 1.
    list.SetListIndex(0);
    std::vector<int> seen;
    // The handler reads ListIndex itself, which proves that the index has already moved when the
    // click is raised.
    list.OnClick = [&] { seen.push_back(list.ListIndex()); };
    QTest::keyClick(list.Widget(), Qt::Key_Down);
    QTest::keyClick(list.Widget(), Qt::Key_Down);
    QTest::keyClick(list.Widget(), Qt::Key_Up);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));
}

TEST_F(ControlsTest, FolderListEntersFoldersAndRaisesChangeOnlyOnARealChange) {
    std::filesystem::create_directories(drives.C() / "a" / "b");
    toolkit::FolderList dir(form, Twips{0, 0, 1500, 1500});
    std::vector<std::string> changes;
    dir.OnChange = [&] { changes.push_back(dir.Path()); };
    EXPECT_EQ(dir.Path(), "C:\\");
    // The trailing backslash is dropped from the reported path, and the next call names the same
    // folder in another case, so the two calls together raise one change.
    dir.SetPath("C:\\a\\b\\");
    dir.SetPath("c:\\a\\b");
    // A bare drive letter goes to the folder last shown on that drive. D: has not been visited
    // yet, so this gives its root, "D:\".
    dir.SetPath("D:");
    dir.SetPath("C:");  // the folder last shown on C:
    EXPECT_EQ(changes, (std::vector<std::string>{"C:\\a\\b", "D:\\", "C:\\a\\b"}));
    // A path that can't be entered throws and leaves the list where it was, as the check of Path
    // after the three failures shows.
    EXPECT_THROW(dir.SetPath("C:\\missing"), toolkit::Error);
    EXPECT_THROW(dir.SetPath("E:"), toolkit::Error);
    EXPECT_THROW(dir.SetPath("Q:"), toolkit::Error);
    EXPECT_EQ(dir.Path(), "C:\\a\\b");
    // The drive's last folder gone: its nearest folder still there.
    dir.SetPath("D:");
    // The folder is removed while the list stands on D:, so the path remembered for C: goes stale
    // unnoticed. Going back then has to climb from "C:\a\b" to the parent that still exists,
    // "C:\a".
    std::filesystem::remove(drives.C() / "a" / "b");
    dir.SetPath("C:");
    EXPECT_EQ(dir.Path(), "C:\\a");
}

TEST_F(ControlsTest, DriveListRaisesChangeOnlyWhenTheLetterChanges) {
    toolkit::DriveList drive(form, Twips{0, 0, 1500, 300});
    int changes = 0;
    drive.OnChange = [&] { ++changes; };
    EXPECT_EQ(drive.Drive(), "C:");
    drive.SetDrive("C:");
    // The letter alone counts: case and the rest of the path are ignored, and Drive reports "D:".
    // This is the one real change among the three calls, since the list starts on C: and the last
    // call names D: again.
    drive.SetDrive("d:\\Photos");
    EXPECT_EQ(drive.Drive(), "D:");
    drive.SetDrive("D:");
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, ScrollBarRaisesChangeForNewValuesAndScrollWhileDragged) {
    toolkit::VScrollBar bar(form, Twips{0, 0, 255, 3000});
    int changes = 0, scrolls = 0;
    bar.OnChange = [&] { ++changes; };
    bar.OnScroll = [&] { ++scrolls; };
    // Widening the range leaves the value at 0, so no change is raised.
    bar.SetMax(3);
    EXPECT_EQ(changes, 0);
    bar.SetValue(2);
    bar.SetValue(2);
    EXPECT_EQ(changes, 1);
    bar.SetMax(1);  // the value follows the smaller range, and that is a change
    EXPECT_EQ(bar.Value(), 1);
    EXPECT_EQ(changes, 2);
    auto* qbar = static_cast<QScrollBar*>(bar.Widget());
    // The slider has to be down before it is moved, because Qt reports a drag only in that state.
    // During the drag the value already follows to 0 and OnScroll is raised, while OnChange is
    // held back until the release, which takes the count from 2 to 3.
    qbar->setSliderDown(true);
    qbar->setSliderPosition(0);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(changes, 2);
    qbar->setSliderDown(false);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(bar.Value(), 0);
}

TEST_F(ControlsTest, CheckListRaisesItemCheckForEveryChangedMark) {
    toolkit::CheckList list(form, Twips{0, 0, 3000, 2000});
    std::vector<int> checks;
    list.OnItemCheck = [&](int index) { checks.push_back(index); };
    list.AddItem("one");
    list.AddItem("two");
    list.SetChecked(1, true);
    // Setting the mark it already has raises nothing, so the three calls record index 1 twice:
    // once for the mark set and once for the mark removed.
    list.SetChecked(1, true);
    list.SetChecked(1, false);
    EXPECT_EQ(checks, (std::vector<int>{1, 1}));
    // The user's own click on the box.
    auto* widget = static_cast<QListWidget*>(list.Widget());
    // This goes to the Qt item and past SetChecked, so the event has to come from the widget's own
    // notice of the change.
    widget->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(checks, (std::vector<int>{1, 1, 0}));
    EXPECT_TRUE(list.Checked(0));
    // Item 0 is still checked here; clearing the list drops its mark without raising OnItemCheck,
    // so the count stays at 3.
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(checks.size(), 3u);
}

TEST_F(ControlsTest, MenuArrayElementsGoAfterTheLastOneAndComeOutAgain) {
    toolkit::Menu menu(form, "menu");
    toolkit::MenuItem before(menu, "before");
    toolkit::MenuItemArray items(menu, "");
    // Created before the elements are loaded, so that Load must insert them ahead of it. Appending
    // to the menu would put "one" and "two" below "after".
    toolkit::MenuItem after(menu, "after");
    std::vector<int> clicks;
    items.OnClick = [&](int index) { clicks.push_back(index); };
    items.Load(1);
    items.Load(2);
    items[1].SetCaption("one");
    items[2].SetCaption("two");
    // Loading an index that is already in use throws and adds no action: the five counted below
    // are "before", element 0, "one", "two" and "after".
    EXPECT_THROW(items.Load(2), toolkit::Error);
    const QList<QAction*> actions = menu.Widget()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[2]->text(), "one");
    EXPECT_EQ(actions[3]->text(), "two");
    EXPECT_EQ(actions[4]->text(), "after");
    items[2].Choose();
    EXPECT_EQ(clicks, (std::vector<int>{2}));
    items.Unload(1);
    items.Unload(2);
    // Element 0 comes with the array and can't be unloaded, so UBound never drops below 0 here and
    // three actions remain.
    EXPECT_THROW(items.Unload(0), toolkit::Error);
    EXPECT_EQ(items.UBound(), 0);
    EXPECT_EQ(menu.Widget()->actions().size(), 3);
    // An index can be loaded again once it is unloaded. The new action takes position 2, straight
    // after element 0, and not the end of the menu.
    items.Load(1);
    EXPECT_EQ(menu.Widget()->actions()[2], items[1].Action());
}

TEST_F(ControlsTest, ASeparatorStaysWhereItIsAlsoWhenEveryItemBelowItIsHidden) {
    toolkit::Menu menu(form, "menu");
    toolkit::MenuItem add(menu, "add");
    toolkit::MenuItem line(menu, "-");
    toolkit::MenuItemArray items(menu, "");
    // With element 0 hidden, nothing visible follows the separator. QMenu by default collapses a
    // separator in that place, and a collapsed one would have an empty geometry.
    items[0].SetVisible(false);
    EXPECT_FALSE(menu.Widget()->actionGeometry(line.Action()).isEmpty());
    items.Load(1);
    items[1].SetCaption("one");
    items[1].SetVisible(true);
    EXPECT_FALSE(menu.Widget()->actionGeometry(line.Action()).isEmpty());
}

// What a keyboard sends for a modifier key alone: the override, the press, the release.
void PressAndRelease(QWidget* to, Qt::Key key, Qt::KeyboardModifiers whilePressed) {
    QKeyEvent override(QEvent::ShortcutOverride, key, whilePressed);
    // Key events start out accepted, and an accepted ShortcutOverride means that the receiver
    // claims the key for itself. Clearing the flag leaves that decision to the widget.
    override.ignore();
    QApplication::sendEvent(to, &override);
    QKeyEvent press(QEvent::KeyPress, key, whilePressed);
    QApplication::sendEvent(to, &press);
    // The modifier is no longer held once its own key is released, hence NoModifier here while the
    // press carries it.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

TEST_F(ControlsTest, AltAloneAndF10SelectTheMenuBarAndAnotherAltLeavesIt) {
    toolkit::Menu first(form, "first(&F)");
    toolkit::MenuItem item(first, "item");
    toolkit::Menu second(form, "second(&S)");
    toolkit::CommandButton button(form, Twips{0, 0, 1000, 375}, "button");
    form.Show();
    ASSERT_TRUE(testsupport::Activate(form.Window()));
    QMenuBar* bar = form.MenuBar();
    for (const Qt::Key key : {Qt::Key_Alt, Qt::Key_F10}) {
        SCOPED_TRACE(key == Qt::Key_Alt ? "Alt" : "F10");
        // Both passes must start from the button, since it is the control that should get the
        // focus back when the menu bar is left.
        button.SetFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return button.HasFocus(); }));
        if (key == Qt::Key_Alt) {
            PressAndRelease(button.Widget(), key, Qt::AltModifier);
        } else {
            QTest::keyClick(button.Widget(), key);
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return bar->hasFocus(); }));
        EXPECT_EQ(bar->activeAction(), first.Widget()->menuAction());
        // Alt once more gives the focus back to the control that had it.
        PressAndRelease(bar, Qt::Key_Alt, Qt::AltModifier);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return button.HasFocus(); }));
        EXPECT_EQ(bar->activeAction(), nullptr);
    }
}

TEST_F(ControlsTest, PictureBoxDrawsPersistentlyAndImageIsACopy) {
    toolkit::PictureBoxStyle style;
    style.backColor = 0x00FFFFFF;
    style.foreColor = toolkit::colors::kBlue;
    // At 15 twips to the pixel, 1500 x 300 twips are 100 x 20 pixels, and the border takes 2
    // pixels from each side. The form is never shown, so the drawing has to be kept by the box and
    // not by the screen.
    toolkit::PictureBox box(form, Twips{0, 0, 1500, 300}, style);  // 100 x 20, 96 x 16 inside
    ASSERT_EQ(box.InnerWidth(), 96);
    box.FillBox(0, 0, 24, box.InnerHeight());
    // Taken between the two fills. The first covers columns 0 to 23, so in the copy pixel 23 is
    // blue and pixel 24 still white, even after the second fill has painted the box up to column
    // 95.
    const toolkit::Picture copy = box.Image();
    box.FillBox(0, 0, 96, box.InnerHeight());
    EXPECT_EQ(copy.Pixels().pixel(23, 8), qRgb(0, 0, 255));
    EXPECT_EQ(copy.Pixels().pixel(24, 8), qRgb(255, 255, 255));
    EXPECT_EQ(box.Image().Pixels().pixel(95, 15), qRgb(0, 0, 255));
    box.Clear();
    EXPECT_EQ(box.Image().Pixels().pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(ControlsTest, ModalShowReturnsWhenTheFormIsHidden) {
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000});
    int loads = 0, activations = 0;
    dialog.OnLoad = [&] { ++loads; };
    dialog.OnActivate = [&] { ++activations; };
    QTimer::singleShot(0, [&] { dialog.Hide(); });
    dialog.Show(toolkit::Modality::Modal);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(dialog.Loaded());
    // Hiding left the form loaded, so the second show raises OnActivate again but not OnLoad: one
    // load, two activations.
    QTimer::singleShot(0, [&] { dialog.Hide(); });
    dialog.Show(toolkit::Modality::Modal);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(activations, 2);
}

TEST_F(ControlsTest, TheCancelFlagKeepsAFormLoadedAndTheCloseBoxAsksTheSame) {
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000});
    // A visible form refuses to unload and hides instead; a hidden one lets it through. The close
    // box therefore only hides the dialog, and the later Unload call succeeds and returns true.
    dialog.OnUnload = [&](bool& cancel) {
        if (dialog.Visible()) {
            cancel = true;
            dialog.Hide();
        }
    };
    dialog.Show();
    dialog.Window()->close();
    EXPECT_TRUE(dialog.Loaded());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(dialog.Unload());
    EXPECT_FALSE(dialog.Loaded());
}

TEST_F(ControlsTest, DefaultAndCancelButtonsAnswerEnterAndEsc) {
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000});
    toolkit::CommandButton ok(dialog, Twips{0, 0, 1000, 375}, "OK");
    toolkit::CommandButton cancel(dialog, Twips{1200, 0, 1000, 375}, "Cancel");
    toolkit::TextBox text(dialog, Twips{0, 600, 2000, 300});
    int oks = 0, cancels = 0;
    ok.OnClick = [&] { ++oks; };
    cancel.OnClick = [&] { ++cancels; };
    dialog.SetDefaultButton(&ok);
    dialog.SetCancelButton(&cancel);
    dialog.Show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.Window()->isActiveWindow(); }));
    // Enter goes to the default button where no button has the focus; Esc from anywhere.
    text.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return text.HasFocus(); }));
    QTest::keyClick(text.Widget(), Qt::Key_Return);
    ok.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ok.HasFocus(); }));
    // Esc is sent while the default button has the focus, so the counts also show that it presses
    // the cancel button and leaves the count of OK at 1.
    QTest::keyClick(ok.Widget(), Qt::Key_Escape);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    dialog.Unload();
}

TEST_F(ControlsTest, TheDefaultButtonWearsTheDefaultFrame) {
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000});
    toolkit::CommandButton ok(dialog, Twips{0, 0, 1000, 375}, "OK");
    // Same size and caption as the default button, and the focus is put on the text box, so
    // neither wears a focus mark and the default frame is what should tell the two drawings apart.
    toolkit::CommandButton plain(dialog, Twips{1200, 0, 1000, 375}, "OK");
    toolkit::TextBox text(dialog, Twips{0, 600, 2000, 300});
    dialog.SetDefaultButton(&ok);
    dialog.Show();
    ASSERT_TRUE(testsupport::Activate(dialog.Window()));
    text.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return text.HasFocus(); }));
    EXPECT_NE(ok.Widget()->grab().toImage(), plain.Widget()->grab().toImage());
    dialog.Unload();
}

// The focus shows where it is from the moment the window is active, before any key is pressed.
TEST_F(ControlsTest, TheFocusMarkShowsFromTheFirstActivation) {
    toolkit::DriveList drive(form, Twips{0, 0, 1935, 300});
    toolkit::CommandButton other(form, Twips{0, 600, 1000, 375}, "other");
    form.Show();
    ASSERT_TRUE(testsupport::Activate(form.Window()));
    other.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return other.HasFocus(); }));
    // Taken while the other button has the focus, as the drawing to compare with. No key is sent
    // in between, so the mark can't depend on earlier use of the keyboard.
    const QImage unfocused = drive.Widget()->grab().toImage();
    drive.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return drive.HasFocus(); }));
    EXPECT_NE(drive.Widget()->grab().toImage(), unfocused);
}

TEST_F(ControlsTest, AFixedSingleBorderIsSunken) {
    toolkit::LabelStyle style;
    style.border = true;
    style.backColor = 0x00FFFFFF;
    // 615 x 255 twips are 41 x 17 pixels, so right is 40 and bottom is 16. Columns 0 and 40 are
    // the outer ring of the border, 1 and 39 the inner ring, and (2, 2) is the first pixel inside.
    toolkit::Label label(form, Twips{0, 0, 615, 255}, "12", style);
    form.Show();
    const QImage drawn = label.Widget()->grab().toImage();
    const auto grey = [&](int x, int y) { return qGray(drawn.pixel(x, y)); };
    const int right = drawn.width() - 1;
    const int bottom = drawn.height() - 1;
    // Shadow above and to the left, light below and to the right, two pixels deep, white inside.
    EXPECT_LT(grey(0, 10), grey(right, 10));
    EXPECT_LT(grey(20, 0), grey(20, bottom));
    EXPECT_LT(grey(1, 10), grey(right - 1, 10));
    EXPECT_EQ(grey(2, 2), 255);
}

// A handler inside the modal loop may destroy the form that runs it: the show returns, and
// nothing of the form is touched after it is gone.
TEST_F(ControlsTest, AFormDestroyedInItsOwnModalLoopEndsTheShow) {
    // Held by pointer so that the timer's handler can destroy the form while its Show is still
    // running further up the stack.
    auto dialog = std::make_unique<toolkit::Form>(
        toolkit::FormStyle{"dialog", toolkit::BorderStyle::FixedDialog});
    bool destroyed = false;
    QTimer::singleShot(0, [&] {
        dialog.reset();
        destroyed = true;
    });
    dialog->Show(toolkit::Modality::Modal);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(dialog, nullptr);
    // The program goes on: another modal form runs and returns.
    toolkit::Form next({"next", toolkit::BorderStyle::FixedDialog});
    QTimer::singleShot(0, [&] { next.Hide(); });
    next.Show(toolkit::Modality::Modal);
    EXPECT_FALSE(next.Visible());
}

TEST(Text, LengthsAndCutsCountUtf16Units) {
    EXPECT_EQ(toolkit::TextLength("abc"), 3);
    EXPECT_EQ(toolkit::TextLength("画像ファイル"), 6);
    // A character outside the basic plane takes two UTF-16 units, so this single one has length 2,
    // while each character of the line above counts as 1.
    EXPECT_EQ(toolkit::TextLength("😀"), 2);
    EXPECT_EQ(toolkit::TextLeft("画像ファイル.jpg", 4), "画像ファ");
    EXPECT_EQ(toolkit::TextLeft("ab", 10), "ab");
    // A pair is never cut in two.
    EXPECT_EQ(toolkit::TextLeft("a😀b", 2), "a");
    EXPECT_EQ(toolkit::TextLeft("a😀b", 3), "a😀");
}

}  // namespace

namespace {

TEST_F(ControlsTest, AnArrayElementLoadedFromTheHiddenModelIsEnabledOnceShown) {
    toolkit::Menu menu(form, "menu");
    toolkit::MenuItemArray items(menu, "");
    items[0].SetVisible(false);
    int clicks = 0;
    items.OnClick = [&](int) { ++clicks; };
    // The new element starts from element 0, which is hidden, and Qt reports a hidden action as
    // not enabled. If that were taken over as the element's own setting, it would stay disabled
    // after being shown and Choose would raise no click.
    items.Load(1);
    items[1].SetVisible(true);
    EXPECT_TRUE(items[1].Enabled());
    EXPECT_TRUE(items[1].Action()->isEnabled());
    items[1].Choose();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, UnloadingTheLastFormOutsideTheLoopLeavesLaterModalLoopsWorking) {
    {
        // The fixture's form is not shown in this test, so this is the last visible window when it
        // is unloaded, and no event loop is running at that point to act on a request to quit.
        toolkit::Form alone({"alone", toolkit::BorderStyle::FixedDialog, 3000, 2000});
        alone.Show();
        alone.Unload();
    }
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000});
    bool hiddenByTimer = false;
    // The flag tells the two ways out of Show apart: had the earlier unload left the loop set to
    // end, Show would return before the 50 ms are over and the flag would still be false.
    QTimer::singleShot(50, [&] {
        hiddenByTimer = true;
        dialog.Hide();
    });
    dialog.Show(toolkit::Modality::Modal);
    EXPECT_TRUE(hiddenByTimer);
    dialog.Unload();
}

}  // namespace

namespace {

// A control disabled while it has the focus keeps it, as on Windows: keys do nothing there, Tab
// and Shift+Tab go on from its place, and enabling it again hands it the keys once more.
TEST_F(ControlsTest, AControlDisabledWithTheFocusKeepsItUntilTheUserMovesOn) {
    toolkit::CommandButton first(form, Twips{0, 0, 900, 300}, "first");
    toolkit::CommandButton middle(form, Twips{0, 300, 900, 300}, "middle");
    toolkit::CommandButton last(form, Twips{0, 600, 900, 300}, "last");
    // Fixes the order first, middle, last, so that from the middle button Tab leads to the last
    // one and Shift+Tab to the first.
    toolkit::SetTabOrder({&first, &middle, &last});
    int presses = 0;
    middle.OnClick = [&] { ++presses; };
    form.Show();
    ASSERT_TRUE(testsupport::Activate(form.Window()));
    struct Way {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        toolkit::Control* to;
    };
    for (const Way& way : {Way{"Tab", Qt::Key_Tab, Qt::NoModifier, &last},
                           Way{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, &first}}) {
        SCOPED_TRACE(way.name);
        middle.SetEnabled(true);
        middle.SetFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return middle.HasFocus(); }));
        middle.SetEnabled(false);
        EXPECT_TRUE(middle.HasFocus());
        EXPECT_FALSE(first.HasFocus());
        EXPECT_FALSE(last.HasFocus());
        // Nothing happens on the disabled button, nor on the one Qt would have moved to.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(middle.HasFocus());
        middle.SetEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), middle.Widget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // One press in total: the Return after enabling counted, and the Space and Return sent
        // while the button was disabled did not.
        EXPECT_EQ(presses, 1);
        presses = 0;
        // Moved on from the disabled place; enabling it then leaves the focus where it went.
        middle.SetEnabled(false);
        QTest::keyClick(QApplication::focusWidget(), way.key, way.modifiers);
        EXPECT_TRUE(way.to->HasFocus());
        EXPECT_FALSE(middle.HasFocus());
        middle.SetEnabled(true);
        EXPECT_TRUE(way.to->HasFocus());
        EXPECT_FALSE(middle.HasFocus());
    }
}

}  // namespace
