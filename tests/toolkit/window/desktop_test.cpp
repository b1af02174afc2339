#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "support/fixtures.h"
#include "toolkit/window/form.h"

// Forms as a window manager sees them. These tests run on one screen and once more on two, the
// second at twice the pixel density, where the owner stands on the second.
namespace {

toolkit::FormStyle FullScreenStyle() {
    toolkit::FormStyle style;
    style.caption = "full screen";
    style.border = toolkit::BorderStyle::None;
    style.backColor = toolkit::colors::kBlack;
    style.showInTaskbar = false;
    style.windowState = toolkit::WindowState::Maximized;
    return style;
}

class DesktopTest : public ::testing::Test {
  protected:
    void ShowOwner() {
        owner.Show();
        screen = testsupport::MoveToLastScreen(owner.Window());
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        for (toolkit::Form* form : {&dialog, &owner}) form->Unload();
    }

    toolkit::Form owner{{"owner", toolkit::BorderStyle::FixedSingle, 4000, 3000}};
    toolkit::Form dialog{{"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000}};
    QScreen* screen = nullptr;
};

TEST_F(DesktopTest, ABorderlessMaximizedFormIsFullScreenOnTheScreenOfItsOpener) {
    ShowOwner();
    toolkit::Form form(FullScreenStyle());
    form.Show();
    QWidget* window = form.Window();
    // A tool window would stay out of the task bar, but window managers deny it the full screen.
    EXPECT_NE(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window->screen(), screen);
    EXPECT_EQ(window->geometry(), screen->geometry());
    // Its inner size counts the screen's own pixels.
    const QSize pixels = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    EXPECT_EQ(form.InnerWidth(), pixels.width());
    EXPECT_EQ(form.InnerHeight(), pixels.height());
    form.Hide();
    form.Show();
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window->geometry(), screen->geometry());
    form.Unload();
}

TEST_F(DesktopTest, AModalDialogIsTransientForItsOpenerAndComesBackWhenTheOpenerIsActivated) {
    ShowOwner();
    QWindow* transientParent = nullptr;
    bool cameBack = false;
    QTimer::singleShot(0, [&] {
        transientParent = dialog.Window()->windowHandle()->transientParent();
        // A window manager that iconifies the dialog alone, then a click on the blocked owner.
        dialog.Window()->setWindowState(Qt::WindowMinimized);
        testsupport::WaitUntil([&] { return dialog.Window()->isMinimized(); });
        owner.Window()->activateWindow();
        cameBack = testsupport::WaitUntil(
            [&] { return !dialog.Window()->isMinimized() && dialog.Window()->isActiveWindow(); });
        dialog.Hide();
    });
    dialog.Show(toolkit::Modality::Modal);
    EXPECT_EQ(transientParent, owner.Window()->windowHandle());
    EXPECT_TRUE(cameBack);
}

}  // namespace

namespace {

// Qt's own title bar on Wayland offers a maximize button on every window: a fixed-size form
// stays as it is when that is pressed.
TEST(FixedSizeTest, AFixedSizeFormComesBackFromAMaximizeToItsOwnSize) {
    for (const toolkit::BorderStyle border :
         {toolkit::BorderStyle::FixedSingle, toolkit::BorderStyle::FixedDialog}) {
        toolkit::FormStyle style;
        style.border = border;
        toolkit::Form form(style);
        form.Show();
        QWidget* window = form.Window();
        const QSize size = window->size();
        window->setWindowState(Qt::WindowMaximized);
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return !(window->windowState() & Qt::WindowMaximized); }));
        EXPECT_EQ(window->size(), size);
        form.Hide();
    }
}

}  // namespace
