// Where Qt would draw its own title bar (Wayland without server-side decorations), fixed-size
// windows wear the program's: the buttons their style gives them and no maximize, the close
// button going the close box's way, and the inside of the window as it was.

#include "window/internal/title_bar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.h"
#include "toolkit/window/application.h"
#include "toolkit/window/form.h"
#include "window/internal/application_state.h"

namespace {

using toolkit::TitleBar;

// The names of the bar's buttons, left to right.
std::vector<std::string> ButtonNames(const TitleBar* bar) {
    std::vector<std::pair<int, std::string>> placed;
    for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        placed.emplace_back(button->x(), button->accessibleName().toStdString());
    }
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> names;
    names.reserve(placed.size());
    for (const auto& [x, name] : placed) names.push_back(name);
    return names;
}

TEST(TitleBarTest, QtDrawsTheTitleBarOnlyOfAWaylandWindowWithAFrame) {
    const struct {
        const char* platform;
        QMargins frame;
        bool drawn;
    } cases[] = {
        {"wayland", {3, 30, 3, 3}, true},      // weston, GNOME: Qt's own decorations
        {"wayland-egl", {3, 30, 3, 3}, true},  // the same plugin by another name
        {"wayland", {}, false},                // sway, KDE: the compositor decorates
        {"xcb", {1, 24, 1, 1}, false},         // the window manager's frame
        {"offscreen", {2, 2, 2, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(toolkit::QtDrawsTitleBar(QString::fromLatin1(c.platform), c.frame), c.drawn);
    }
}

TEST(TitleBarTest, AFixedSizeFormGetsTheButtonsOfItsStyleAndKeepsItsInside) {
    const struct {
        toolkit::BorderStyle border;
        bool menu;
        std::vector<std::string> buttons;
    } cases[] = {
        {toolkit::BorderStyle::FixedSingle, true, {"最小化", "閉じる"}},
        {toolkit::BorderStyle::FixedSingle, false, {"最小化", "閉じる"}},
        {toolkit::BorderStyle::FixedDialog, false, {"閉じる"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.border));
        SCOPED_TRACE(c.menu);
        const toolkit::FormStyle style{"キャプション", c.border, 5535, 4455};
        // The same form where the platform draws the title bar, as on X11.
        toolkit::Form plain(style);
        if (c.menu) plain.MenuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
        plain.Show();
        toolkit::OwnTitleBarsForTests own;
        toolkit::Form form(style);
        if (c.menu) form.MenuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
        form.Show();

        QWidget* window = form.Window();
        EXPECT_EQ(toolkit::TitleBarOf(plain.Window()), nullptr);
        EXPECT_FALSE(plain.Window()->windowFlags() & Qt::FramelessWindowHint);
        const TitleBar* bar = toolkit::TitleBarOf(window);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(ButtonNames(bar), c.buttons);
        EXPECT_EQ(bar->geometry(), QRect(0, 0, 369, TitleBar::kHeight));
        EXPECT_TRUE(bar->isVisible());

        // Below the bar all is as on the plain form; the window grows by the bar alone.
        EXPECT_EQ(form.InnerWidth(), 369);
        EXPECT_EQ(form.InnerHeight(), 297);
        const QRect inner = plain.ContainerWidget()->geometry();
        EXPECT_EQ(form.ContainerWidget()->geometry(), inner.translated(0, TitleBar::kHeight));
        EXPECT_EQ(window->size(), plain.Window()->size() + QSize(0, TitleBar::kHeight));
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        if (c.menu) {
            EXPECT_EQ(form.MenuBar()->geometry(),
                      plain.MenuBar()->geometry().translated(0, TitleBar::kHeight));
        }
        // It stays so at the next show.
        form.Hide();
        form.Show();
        EXPECT_EQ(toolkit::TitleBarOf(window), bar);
        EXPECT_EQ(form.ContainerWidget()->geometry(), inner.translated(0, TitleBar::kHeight));
        form.Unload();
        plain.Unload();
    }
}

TEST(TitleBarTest, TheCloseButtonAsksTheFormToUnloadAsTheCloseBoxDoes) {
    toolkit::OwnTitleBarsForTests own;
    toolkit::Form form({"main", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    int asked = 0;
    bool keep = true;
    form.OnUnload = [&](bool& cancel) {
        ++asked;
        cancel = keep;
    };
    form.Show();
    QAbstractButton* close = toolkit::TitleBarOf(form.Window())->CloseButton();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.Loaded());
    EXPECT_TRUE(form.Visible());
    keep = false;
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form.Loaded());
    EXPECT_FALSE(form.Visible());
}

// The bar goes on before the dialog shows: it is modal and transient for its opener as ever.
TEST(TitleBarTest, AModalDialogWithTheBarBlocksItsOpenerAndStaysItsTransient) {
    toolkit::OwnTitleBarsForTests own;
    toolkit::Form owner({"owner", toolkit::BorderStyle::FixedSingle, 4000, 3000});
    toolkit::Form dialog({"dialog", toolkit::BorderStyle::FixedDialog, 3000, 2000});
    owner.Show();
    ASSERT_TRUE(testsupport::Activate(owner.Window()));
    bool barred = false;
    bool modal = false;
    QWindow* transientParent = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget* window = dialog.Window();
        barred = toolkit::TitleBarOf(window) != nullptr;
        modal = QApplication::activeModalWidget() == window;
        transientParent = window->windowHandle()->transientParent();
        dialog.Hide();
    });
    dialog.Show(toolkit::Modality::Modal);
    EXPECT_TRUE(barred);
    EXPECT_TRUE(modal);
    EXPECT_EQ(transientParent, owner.Window()->windowHandle());
    dialog.Unload();
    owner.Unload();
}

TEST(TitleBarTest, TheMinimizeButtonMinimizesTheWindow) {
    toolkit::OwnTitleBarsForTests own;
    toolkit::Form form({"main", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    form.Show();
    QWidget* window = form.Window();
    QTest::mouseClick(toolkit::TitleBarOf(window)->MinimizeButton(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::WaitUntil([window] { return window->isMinimized(); }));
    EXPECT_TRUE(form.Loaded());
    form.Unload();
}

// The bar's buttons take no focus, so that Tab goes through the form's controls as before.
TEST(TitleBarTest, TheButtonsTakeNoFocus) {
    toolkit::OwnTitleBarsForTests own;
    toolkit::Form form({"main", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    form.Show();
    for (const QAbstractButton* button :
         toolkit::TitleBarOf(form.Window())->findChildren<QAbstractButton*>()) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    form.Unload();
}

TEST(TitleBarTest, TheFullScreenFormHasNoTitleBar) {
    toolkit::OwnTitleBarsForTests own;
    toolkit::FormStyle style;
    style.border = toolkit::BorderStyle::None;
    style.windowState = toolkit::WindowState::Maximized;
    style.showInTaskbar = false;
    toolkit::Form form(style);
    form.Show();
    EXPECT_EQ(toolkit::TitleBarOf(form.Window()), nullptr);
    EXPECT_EQ(form.ContainerWidget()->geometry(), QRect(QPoint(), form.Window()->size()));
    form.Unload();
}

// The title greys when the window is not the active one.
TEST(TitleBarTest, TheBarLooksOtherWhenTheWindowIsInactive) {
    toolkit::OwnTitleBarsForTests own;
    toolkit::Form form({"Orvindel", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    toolkit::Form other({"other", toolkit::BorderStyle::FixedSingle, 3000, 3000});
    form.Show();
    other.Show();
    TitleBar* bar = toolkit::TitleBarOf(form.Window());
    ASSERT_TRUE(testsupport::Activate(form.Window()));
    const QImage active = bar->grab().toImage();
    ASSERT_TRUE(testsupport::Activate(other.Window()));
    const QImage inactive = bar->grab().toImage();
    EXPECT_NE(active, inactive);
    // The caption's text is drawn: a bar with another caption differs.
    form.SetCaption("Orvindelのバージョン情報");
    ASSERT_TRUE(testsupport::Activate(form.Window()));
    EXPECT_NE(bar->grab().toImage(), active);
    other.Unload();
    form.Unload();
}

TEST(TitleBarTest, AMessageBoxHasTheCloseButtonAloneAndItClosesTheBox) {
    toolkit::OwnTitleBarsForTests own;
    std::vector<std::string> names;
    int textTop = -1;
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            const TitleBar* bar = toolkit::TitleBarOf(box);
            if (!bar) return;
            names = ButtonNames(bar);
            const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (text) textTop = text->mapTo(box, QPoint()).y();
            QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
            clicked = true;
        }
    });
    // Returns once the box is closed.
    toolkit::MsgBox("エラー\r\nテキスト", toolkit::MessageIcon::Critical);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(names, std::vector<std::string>{"閉じる"});
    EXPECT_GE(textTop, TitleBar::kHeight);
}

}  // namespace
