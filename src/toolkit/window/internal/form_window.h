#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

#include "window/internal/click_tracker.h"

namespace toolkit {

// The window of a form: hands the close box to the form and tells it of a new size.
class FormWindow : public QWidget {
  public:
    std::function<void()> onClose;
    std::function<void()> onResize;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// Watches a platform window's moves and exposures, which is when a window manager's frame shows.
class FrameWatch : public QObject {
  public:
    explicit FrameWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> changed_;
};

// Centres a top-level window on a screen: at once with the frame the last window had, and again
// with its own once the window manager has framed it.
class ScreenCentring {
  public:
    explicit ScreenCentring(QWidget* window) : window_(window) {}

    // Before the window shows.
    void Start(QScreen* screen);
    // Once it shows; until then it has no platform window to watch.
    void Watch();
    // The window is hidden: the next show starts anew.
    void Stop() { centring_ = false; }

  private:
    void Centre();
    void Framed();

    QWidget* window_;
    bool centring_ = false;  // until the window manager has framed the window
    QMargins frame_;         // as the window manager last framed this window
    QMargins centredWith_;
    QPointer<QScreen> screen_;
    std::unique_ptr<FrameWatch> watch_;
};

// The inner area of a form; clicks on it count as clicks on the form.
class ClientArea : public QWidget {
  public:
    using QWidget::QWidget;
    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    ClickTracker click_;
};

}  // namespace toolkit
