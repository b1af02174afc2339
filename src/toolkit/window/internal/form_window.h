#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <QMargins>
#include <QObject>
#include <QWidget>
#include <functional>

#include "click_tracker.h"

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

// The platform window's moves and exposures, which is when a window manager's frame shows.
class WindowEvents : public QObject {
  public:
    explicit WindowEvents(std::function<void()> changed) : changed_(std::move(changed)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> changed_;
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
