#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// A click is a left press and a release over the same widget.

#include <QMouseEvent>
#include <QWidget>

namespace toolkit {

class ClickTracker {
  public:
    void Press(const QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }
    // True when this release completes a click on the widget.
    bool Release(const QMouseEvent* event, const QWidget* widget) {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           widget->rect().contains(event->position().toPoint());
        pressed_ = false;
        return click;
    }

  private:
    bool pressed_ = false;
};

}  // namespace toolkit
