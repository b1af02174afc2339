#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// A title bar drawn inside a window of a fixed size, where Qt would draw its own around it.
// Qt 6.4 draws one on a Wayland compositor that leaves decorations to the client (weston,
// GNOME), and always with a maximize button, whatever the window's hints; this one has the
// buttons the window's border style gives it, and nothing else changes.

#include <QAbstractButton>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>

#include "window/internal/application_state.h"

namespace toolkit {

enum class TitleButtons { Close, MinimizeAndClose };

// Whether Qt draws the title bar of a window it has just shown with these frame margins: on
// Wayland a frame is Qt's own drawing, while on X11 it is the window manager's.
bool QtDrawsTitleBar(const QString& platformName, const QMargins& frame);

// A window's own title bar: its icon, its caption, minimize and close as its style gives them.
// It keeps itself across the top of the window, above whatever the window lays out below it.
class TitleBar : public QWidget {
  public:
    static constexpr int kHeight = 30;  // as Qt's own bar

    TitleBar(QWidget* topLevel, TitleButtons buttons);

    QAbstractButton* MinimizeButton() const { return minimize_; }  // null without one
    QAbstractButton* CloseButton() const { return close_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void Place();

    QAbstractButton* minimize_ = nullptr;
    QAbstractButton* close_ = nullptr;
};

// The bar on a window, or null.
TitleBar* TitleBarOf(const QWidget* window);

// Shows a top-level window of a fixed size. Where Qt would draw its title bar, the window goes
// frameless with a bar of ours, before it has drawn anything, and `attached` makes room for the
// bar below which the window's content goes on as before.
void ShowFixedSizeWindow(QWidget* window, TitleButtons buttons,
                         const std::function<void()>& attached);

// For tests, which run where no platform draws a title bar: windows shown while it lives get
// the program's own.
class OwnTitleBarsForTests {
  public:
    OwnTitleBarsForTests();
    ~OwnTitleBarsForTests();
    OwnTitleBarsForTests(const OwnTitleBarsForTests&) = delete;
    OwnTitleBarsForTests& operator=(const OwnTitleBarsForTests&) = delete;

  private:
    TitleBars before_;
};

}  // namespace toolkit
