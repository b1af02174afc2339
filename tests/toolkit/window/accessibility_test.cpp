/*
 * Reads forms and controls back through Qt's accessibility interfaces, as an assistive tool would,
 * and compares role, name, state and value with what was set on the toolkit side. Each test builds
 * a form, changes it or a control on it through the toolkit, then queries the widget behind it.
 * Progress is checked as a percentage of the box's width, and modality both while a modal show is
 * still running and after it.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QTimer>
#include <QWidget>

#include "support/fixtures.h"
#include "toolkit/window/form.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/picture_box.h"

namespace {

using toolkit::Twips;

// Qt owns and caches the interface, so callers must not delete it.
QAccessibleInterface* Of(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// Qt tells assistive tools of changes only through a platform's bridge, which the offscreen
// platform has none of; what a screen reader hears is in the smoke scenario over AT-SPI.
class AccessibilityTest : public ::testing::Test {};

TEST_F(AccessibilityTest, AFormIsAFrameOrADialogByItsBorder) {
    struct Case {
        toolkit::BorderStyle border;
        toolkit::WindowState state;
        QAccessible::Role role;
    };
    for (const Case& c :
         {Case{toolkit::BorderStyle::FixedSingle, toolkit::WindowState::Normal,
               QAccessible::Window},
          Case{toolkit::BorderStyle::FixedDialog, toolkit::WindowState::Normal,
               QAccessible::Dialog},
          Case{toolkit::BorderStyle::None, toolkit::WindowState::Maximized, QAccessible::Window}}) {
        toolkit::FormStyle style;
        style.caption = "caption";
        style.border = c.border;
        style.windowState = c.state;
        toolkit::Form form(style);
        QAccessibleInterface* window = Of(form.Window());
        // Stops the test on null, since the lines below dereference the pointer.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), c.role) << static_cast<int>(c.border);
        EXPECT_EQ(window->text(QAccessible::Name), "caption");
        EXPECT_FALSE(window->state().modal);
        form.SetAccessibleName("a name of its own");
        EXPECT_EQ(window->text(QAccessible::Name), "a name of its own");
    }
}

TEST_F(AccessibilityTest, ADialogShownModalIsModalUntilItIsHidden) {
    toolkit::Form owner({"owner", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 1500});
    owner.Show();
    bool modalWhileShown = false;
    bool ownerModal = true;
    // Queued before the modal show, which returns only once the dialog is hidden; the timer fires
    // from the event loop inside it, and its Hide() lets the test go on. The two flags start at
    // the wrong values, so a timer that did not run would fail both checks.
    QTimer::singleShot(0, [&] {
        modalWhileShown = Of(dialog.Window())->state().modal;
        ownerModal = Of(owner.Window())->state().modal;
        dialog.Hide();
    });
    dialog.Show(toolkit::Modality::Modal);
    EXPECT_TRUE(modalWhileShown);
    EXPECT_FALSE(ownerModal);
    EXPECT_FALSE(Of(dialog.Window())->state().modal);
    // Modality belongs to one showing: a plain show after a modal one must not inherit it.
    dialog.Show();
    EXPECT_FALSE(Of(dialog.Window())->state().modal);
}

TEST_F(AccessibilityTest, AProgressBoxTellsHowFarItIsFilled) {
    toolkit::Form form({"form", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    toolkit::PictureBoxStyle style;
    style.progress = true;
    style.border = false;
    toolkit::PictureBox box(form, Twips{0, 0, 1500, 150}, style);  // 100 x 10 pixels
    QAccessibleInterface* bar = Of(box.Widget());
    ASSERT_EQ(bar->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(value->currentValue().toInt(), 0);
    struct Step {
        double right;
        int percent;
    };
    // Fills start at the left edge and cover the full height of 10, so the right edge alone sets
    // the value: 25 of 100 pixels is 25, and 50.4 reads as the whole number 50.
    for (const Step& step : {Step{25, 25}, Step{50.4, 50}, Step{100, 100}}) {
        box.FillBox(0, 0, step.right, 10);
        EXPECT_EQ(value->currentValue().toInt(), step.percent) << step.right;
        EXPECT_EQ(bar->text(QAccessible::Value), QString("%1%").arg(step.percent));
    }
    box.Clear();
    EXPECT_EQ(value->currentValue().toInt(), 0);
    // A plain picture box is no progress bar.
    toolkit::PictureBox plain(form, Twips{0, 300, 1500, 150});
    EXPECT_EQ(Of(plain.Widget())->role(), QAccessible::Graphic);
    EXPECT_EQ(Of(plain.Widget())->valueInterface(), nullptr);
}

TEST_F(AccessibilityTest, AControlTakesTheNameItIsGivenAndAPictureOrAGroupItsRole) {
    testsupport::TestDrives drives;
    toolkit::Form form({"form", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    toolkit::FileList list(form, Twips{0, 0, 1500, 1500});
    toolkit::PictureBoxStyle focusable;
    focusable.focusable = true;
    toolkit::PictureBox picture(form, Twips{0, 1500, 1500, 1500}, focusable);
    toolkit::PictureBox container(form, Twips{1500, 0, 1500, 1500});
    // Called for its effect, not its result: asking for the container widget is what turns a
    // Graphic into a Grouping.
    container.ContainerWidget();
    EXPECT_EQ(Of(picture.Widget())->role(), QAccessible::Graphic);
    EXPECT_EQ(Of(container.Widget())->role(), QAccessible::Grouping);
    for (toolkit::Control* control :
         {static_cast<toolkit::Control*>(&list), static_cast<toolkit::Control*>(&picture)}) {
        control->SetAccessibleName("first");
        EXPECT_EQ(Of(control->Widget())->text(QAccessible::Name), "first");
        control->SetAccessibleName("second\nline");
        // A name is one line, as a file name is shown.
        EXPECT_EQ(Of(control->Widget())->text(QAccessible::Name).count('\n'), 0);
    }
}

}  // namespace
