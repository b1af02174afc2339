// Nothing a handler throws ends the program: whichever control Qt calls it from, the error shows
// in a critical message box and the program goes on.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "support/fixtures.h"
#include "toolkit/host/error.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/menu.h"
#include "toolkit/window/picture_box.h"
#include "toolkit/window/widgets.h"
#include "window/internal/title_bar.h"

namespace {

using toolkit::Twips;

// Not ASCII, so that a wrong decoding on the way from what() to the message box would show too.
constexpr const char* kFailure = "ハンドラーが失敗しました。";

// One form for a whole test, with the controls made on it and a count of handler calls. Members
// are destroyed in reverse order, so the controls in kept go before the form they sit on, and the
// form before the drives.
class BarrierTest : public ::testing::Test {
  public:
    void ShowForm() {
        form.Show();
        // Clicks and keys need an active window. A failed ASSERT leaves only this method, and the
        // caller goes on.
        ASSERT_TRUE(testsupport::Activate(form.Window()));
    }
    // A handler that counts its calls and then fails.
    std::function<void()> Failing() {
        // The handler holds a pointer to the fixture, so it must not be called after the test. It
        // counts before it throws, so a failing call is counted too.
        return [this] {
            ++calls;
            throw std::runtime_error(kFailure);
        };
    }
    // A control on the form. Controls live as long as the form, as on a form of the program;
    // one of a case that is over is only hidden.
    template <class T, class... Args>
    T& Make(Args&&... args) {
        T& made = Keep(std::make_shared<T>(form, std::forward<Args>(args)...));
        // What is not a Control is left out of shown, and so is not hidden when its case ends.
        if constexpr (std::is_base_of_v<toolkit::Control, T>) shown.push_back(&made);
        return made;
    }
    template <class T>
    T& Keep(std::shared_ptr<T> made) {
        // A shared_ptr<void> made from a shared_ptr<T> still destroys a T, so one list can own
        // objects of unrelated types. The reference returned stays valid until the fixture goes.
        kept.push_back(made);
        return *made;
    }

    testsupport::TestDrives drives;
    toolkit::Form form{{"test", toolkit::BorderStyle::FixedSingle, 6000, 6000}};
    std::vector<std::shared_ptr<void>> kept;
    // Controls of the case now running. They are owned by kept; this list only says what to hide.
    std::vector<toolkit::Control*> shown;
    int calls = 0;
};

TEST_F(BarrierTest, AHandlerThatThrowsShowsItsTextAndTheProgramGoesOn) {
    // Made before any list control reads the drive. Two files match *.bmp, so the arrow key case
    // has a second row to go to.
    std::filesystem::create_directory(drives.C() / "sub");
    testsupport::WriteBytes(drives.C() / "a.bmp", "x");
    testsupport::WriteBytes(drives.C() / "b.bmp", "x");
    // Each case runs in two stages: make is called once and sets up the control, and the function
    // it returns is called twice. That function must therefore raise the event again from the
    // state its first call left behind.
    const struct {
        const char* what;
        // Makes the control with the failing handler; returns what the user does to raise it.
        std::function<std::function<void()>(BarrierTest&)> make;
    } cases[] = {
        {"a button's click",
         [](BarrierTest& t) -> std::function<void()> {
             auto& button = t.Make<toolkit::CommandButton>(Twips{0, 0, 1200, 375}, "OK");
             button.OnClick = t.Failing();
             // The capture refers to the control itself, which kept owns, and so outlives the call
             // to make.
             return [&button] { QTest::mouseClick(button.Widget(), Qt::LeftButton); };
         }},
        {"a picture button's click",
         [](BarrierTest& t) -> std::function<void()> {
             auto& button = t.Make<toolkit::CommandButton>(Twips{0, 0, 1200, 1200}, "a.bmp", true);
             button.OnClick = t.Failing();
             return [&button] { QTest::mouseClick(button.Widget(), Qt::LeftButton); };
         }},
        {"the drive list's choice",
         [](BarrierTest& t) -> std::function<void()> {
             auto& drive = t.Make<toolkit::DriveList>(Twips{0, 0, 1900, 300});
             drive.OnChange = t.Failing();
             return [&drive] {
                 // Back and forth, so that every choice is a new drive.
                 auto* combo = static_cast<QComboBox*>(drive.Widget());
                 const int other = drive.Drive() == "C:" ? 1 : 0;
                 combo->setCurrentIndex(other);
                 // QComboBox emits activated only for a choice by the user, not for
                 // setCurrentIndex, so the test emits it itself.
                 emit combo->activated(other);
             };
         }},
        {"the folder list's Enter",
         [](BarrierTest& t) -> std::function<void()> {
             auto& dir = t.Make<toolkit::FolderList>(Twips{0, 0, 1900, 1500});
             dir.OnChange = t.Failing();
             return [&dir] {
                 // Enter on the folder shown reads it anew, which raises Change every time.
                 dir.SetFocus();
                 QTest::keyClick(dir.Widget(), Qt::Key_Return);
             };
         }},
        {"the file list's click",
         [](BarrierTest& t) -> std::function<void()> {
             auto& file = t.Make<toolkit::FileList>(Twips{0, 0, 1900, 1500});
             file.SetPattern("*.bmp");
             file.SetPath("C:\\");
             // Set after the pattern and the path, so that nothing those two calls may raise
             // reaches the failing handler.
             file.OnClick = t.Failing();
             return [&file] {
                 auto* list = static_cast<QListWidget*>(file.Widget());
                 // An item view takes its mouse events on the viewport, and visualItemRect gives
                 // the row's place in the viewport's coordinates. Both rounds click row 0, so a
                 // click on the row already chosen must raise the event as well.
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                   list->visualItemRect(list->item(0)).center());
             };
         }},
        {"the file list's arrow key",
         [](BarrierTest& t) -> std::function<void()> {
             auto& file = t.Make<toolkit::FileList>(Twips{0, 0, 1900, 1500});
             file.SetPattern("*.bmp");
             file.SetPath("C:\\");
             file.OnClick = t.Failing();
             return [&file] {
                 file.SetFocus();
                 const int from = file.ListIndex();
                 // From row 0 Down goes to row 1, and from row 1 Up goes back, so the second round
                 // moves as well.
                 QTest::keyClick(file.Widget(), from == 0 ? Qt::Key_Down : Qt::Key_Up);
             };
         }},
        {"a check list's mark",
         [](BarrierTest& t) -> std::function<void()> {
             auto& list = t.Make<toolkit::CheckList>(Twips{0, 0, 3000, 2000});
             list.AddItem("one");
             // The handler takes an index, which the failing function has no use for. The captured
             // copy still counts in the fixture's calls.
             list.OnItemCheck = [failing = t.Failing()](int) { failing(); };
             return [&list] {
                 auto* item = static_cast<QListWidget*>(list.Widget())->item(0);
                 // Toggled, because setting the state the item already has changes nothing and
                 // would raise nothing in the second round.
                 item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked
                                                                       : Qt::Checked);
             };
         }},
        {"a menu item",
         [](BarrierTest& t) -> std::function<void()> {
             auto& menu = t.Make<toolkit::Menu>("menu");
             // A menu item is built on its menu and not on the form, so it goes through Keep
             // instead of Make.
             auto& item = t.Keep(std::make_shared<toolkit::MenuItem>(menu, "item"));
             item.OnClick = t.Failing();
             return [&item] { item.Choose(); };
         }},
        {"an element of a menu array",
         [](BarrierTest& t) -> std::function<void()> {
             auto& menu = t.Make<toolkit::Menu>("menu");
             auto& items = t.Keep(std::make_shared<toolkit::MenuItemArray>(menu, "item"));
             // Loads the element with index 1, the one chosen below.
             items.Load(1);
             items.OnClick = [failing = t.Failing()](int) { failing(); };
             return [&items] { items[1].Choose(); };
         }},
        {"a menu as it opens",
         [](BarrierTest& t) -> std::function<void()> {
             auto& menu = t.Make<toolkit::Menu>("menu");
             t.Keep(std::make_shared<toolkit::MenuItem>(menu, "item"));
             menu.OnClick = t.Failing();
             return [&menu] {
                 // popup returns without waiting for a choice, unlike exec. Hiding the menu ends
                 // its hold on the mouse and lets the next round open it again.
                 menu.Widget()->popup(QPoint(0, 0));
                 menu.Widget()->hide();
             };
         }},
        {"a scroll bar's key",
         [](BarrierTest& t) -> std::function<void()> {
             auto& bar = t.Make<toolkit::VScrollBar>(Twips{0, 0, 255, 3000});
             bar.SetMax(1);
             bar.OnChange = t.Failing();
             return [&bar] {
                 bar.SetFocus();
                 // With a maximum of 1, Down takes the value from 0 to 1 and Up takes it back, so
                 // both rounds change it.
                 QTest::keyClick(bar.Widget(), bar.Value() == 0 ? Qt::Key_Down : Qt::Key_Up);
             };
         }},
        {"a scroll bar's drag",
         [](BarrierTest& t) -> std::function<void()> {
             auto& bar = t.Make<toolkit::VScrollBar>(Twips{0, 0, 255, 3000});
             bar.SetMax(3);
             bar.OnScroll = t.Failing();
             return [&bar] {
                 auto* qbar = static_cast<QScrollBar*>(bar.Widget());
                 // A drag without the mouse: while the slider is down, a new position counts as
                 // moved by the user. The position goes from 0 to 2 in one round and back in the
                 // next, and releasing the slider ends each drag.
                 qbar->setSliderDown(true);
                 qbar->setSliderPosition(qbar->sliderPosition() == 0 ? 2 : 0);
                 qbar->setSliderDown(false);
             };
         }},
        {"a picture box's click",
         [](BarrierTest& t) -> std::function<void()> {
             auto& box = t.Make<toolkit::PictureBox>(Twips{0, 0, 1500, 1500});
             box.OnClick = t.Failing();
             return [&box] { QTest::mouseClick(box.Widget(), Qt::LeftButton); };
         }},
        {"a key released on a picture box",
         [](BarrierTest& t) -> std::function<void()> {
             auto& box = t.Make<toolkit::PictureBox>(Twips{0, 0, 1500, 1500},
                                                     toolkit::PictureBoxStyle{.focusable = true});
             box.OnKeyUp = [failing = t.Failing()](int, int) { failing(); };
             return [&box] {
                 // Only the release has a handler, so press and release together add one call.
                 QTest::keyPress(box.Widget(), Qt::Key_Right);
                 QTest::keyRelease(box.Widget(), Qt::Key_Right);
             };
         }},
        {"a character typed on a picture box",
         [](BarrierTest& t) -> std::function<void()> {
             auto& box = t.Make<toolkit::PictureBox>(Twips{0, 0, 1500, 1500},
                                                     toolkit::PictureBoxStyle{.focusable = true});
             box.OnKeyPress = [failing = t.Failing()](int) { failing(); };
             return [&box] { QTest::keyClick(box.Widget(), Qt::Key_A); };
         }},
        {"a click on the form",
         [](BarrierTest& t) -> std::function<void()> {
             // The form outlives the case, so the loop below has to take this handler off again;
             // hiding controls would not do it.
             t.form.OnClick = t.Failing();
             return [&t] { QTest::mouseClick(t.form.ContainerWidget(), Qt::LeftButton); };
         }},
        {"the form's close box",
         [](BarrierTest& t) -> std::function<void()> {
             // The handler throws without touching its bool&, so it is the failure alone that
             // keeps the form loaded.
             t.form.OnUnload = [failing = t.Failing()](bool&) { failing(); };
             return [&t] {
                 t.form.Window()->close();
                 // The form that failed to unload is still there.
                 EXPECT_TRUE(t.form.Loaded());
             };
         }},
        {"the close button of the program's own title bar",
         [](BarrierTest& t) -> std::function<void()> {
             // Kept until the test ends, so the cases after this one run with it too. It has to
             // exist before the loop's ShowForm, which puts the bar on.
             t.Keep(std::make_shared<toolkit::OwnTitleBarsForTests>());
             t.form.OnUnload = [failing = t.Failing()](bool&) { failing(); };
             return [&t] {
                 // The form's next show has put the bar on.
                 const toolkit::TitleBar* bar = toolkit::TitleBarOf(t.form.Window());
                 // Leaves only this function. The loop then waits for a message box that does not
                 // come and fails there.
                 ASSERT_NE(bar, nullptr);
                 QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
                 EXPECT_TRUE(t.form.Loaded());
             };
         }},
        // Last: the form keeps its default and cancel buttons.
        {"Enter on the default button",
         [](BarrierTest& t) -> std::function<void()> {
             auto& button = t.Make<toolkit::CommandButton>(Twips{0, 0, 1200, 375}, "OK");
             auto& text = t.Make<toolkit::TextBox>(Twips{0, 600, 1200, 300});
             button.OnClick = t.Failing();
             // Stays set for the case that follows; its button is hidden by then.
             t.form.SetDefaultButton(&button);
             return [&text] {
                 text.SetFocus();
                 // Focus can arrive later than the call that asks for it, and a key sent too early
                 // would test something else.
                 ASSERT_TRUE(testsupport::WaitUntil([&text] { return text.HasFocus(); }));
                 // The key goes to the text box and not to the button, so it is the form that has
                 // to pass Enter on to its default button.
                 QTest::keyClick(text.Widget(), Qt::Key_Return);
             };
         }},
        {"Esc on the cancel button",
         [](BarrierTest& t) -> std::function<void()> {
             auto& button = t.Make<toolkit::CommandButton>(Twips{0, 0, 1200, 375}, "Cancel");
             auto& text = t.Make<toolkit::TextBox>(Twips{0, 600, 1200, 300});
             button.OnClick = t.Failing();
             t.form.SetCancelButton(&button);
             return [&text] {
                 text.SetFocus();
                 ASSERT_TRUE(testsupport::WaitUntil([&text] { return text.HasFocus(); }));
                 // As with Enter, the text box has the focus and the form has to find its cancel
                 // button.
                 QTest::keyClick(text.Widget(), Qt::Key_Escape);
             };
         }},
    };
    ShowForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        const std::function<void()> raise = c.make(*this);
        // Shown again after make, since a case may change what the show does, as the title bar
        // case does.
        ShowForm();
        // A new recorder for each case, so that its count starts at zero.
        testsupport::MessageBoxes boxes;
        // Twice: after the first failure the control and its handler work as before.
        for (int time = 1; time <= 2; ++time) {
            raise();
            // The box may appear only after raise has returned. A failure here ends the whole
            // test, since the cases share one form.
            ASSERT_TRUE(testsupport::WaitUntil(
                [&] { return boxes.All().size() >= static_cast<size_t>(time); }));
            // One call for each action: a handler run twice for one click would show here.
            EXPECT_EQ(calls, time);
            EXPECT_EQ(boxes.All().back().text, kFailure);
            EXPECT_TRUE(boxes.All().back().critical);
        }
        // No failure was reported twice, by an inner and an outer barrier for instance.
        EXPECT_EQ(boxes.All().size(), 2u);
        // Otherwise the failing handlers would still be on the form in later cases and when it is
        // destroyed.
        form.OnClick = nullptr;
        form.OnUnload = nullptr;
        // Most cases put their control at the same corner, so one left visible could cover the
        // next and take its clicks.
        for (toolkit::Control* control : shown) control->SetVisible(false);
        shown.clear();
    }
}

// The program's start-up shows its first form from main(), where Qt calls nothing.
TEST_F(BarrierTest, ALoadThatThrowsAtStartUpShowsItsTextAndTheFormStillShows) {
    toolkit::Form first({"first", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    first.OnLoad = Failing();
    testsupport::MessageBoxes boxes;
    // Called straight from the test, as from main(): an exception leaving Show would fail the test
    // here.
    first.Show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !boxes.All().empty(); }));
    EXPECT_EQ(boxes.All().front().text, kFailure);
    EXPECT_TRUE(boxes.All().front().critical);
    EXPECT_TRUE(first.Loaded());
    EXPECT_TRUE(first.Visible());
    EXPECT_EQ(calls, 1);
}

// Inside a handler the failed load ends that handler, and its own barrier says so, once.
TEST_F(BarrierTest, ALoadThatThrowsInsideAHandlerEndsThatHandler) {
    toolkit::Form second({"second", toolkit::BorderStyle::FixedDialog, 3000, 3000});
    second.OnLoad = Failing();
    // Declared after second, whose Show its handler calls, and destroyed before the fixture's
    // form.
    toolkit::CommandButton open(form, Twips{0, 0, 1200, 375}, "open");
    bool pastTheShow = false;
    open.OnClick = [&] {
        // The exception from OnLoad has to leave this Show, unlike the one at start-up, so the
        // next line is not reached.
        second.Show();
        pastTheShow = true;
    };
    ShowForm();
    testsupport::MessageBoxes boxes;
    QTest::mouseClick(open.Widget(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !boxes.All().empty(); }));
    // One failure, one box: had Show reported the error and passed it on as well, there would be
    // two.
    EXPECT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All().front().text, kFailure);
    EXPECT_FALSE(pastTheShow);
    EXPECT_EQ(calls, 1);
}

TEST_F(BarrierTest, WhatIsNoStandardExceptionShowsAsAnUnexpectedError) {
    toolkit::CommandButton button(form, Twips{0, 0, 1200, 375}, "OK");
    const struct {
        const char* what;
        std::function<void()> fail;
        // The wording of bad_alloc's what() is up to the standard library, so the expected text is
        // taken from there. The thrown int carries no text at all, and only a catch of everything
        // stops it.
        std::string text;
    } cases[] = {
        {"a failed allocation", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {"a toolkit error", [] { throw toolkit::Error("パスが見つかりません。"); },
         "パスが見つかりません。"},
        {"no exception at all", [] { throw 42; }, "予期しないエラーが発生しました。"},
    };
    ShowForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::MessageBoxes boxes;
        // The same button takes each handler in turn, so a case also relies on it having come
        // through the failure before.
        button.OnClick = c.fail;
        QTest::mouseClick(button.Widget(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !boxes.All().empty(); }));
        EXPECT_EQ(boxes.All().front().text, c.text);
        EXPECT_TRUE(boxes.All().front().critical);
    }
}

}  // namespace
