/*
 * Passes a form window's Qt events on to its callbacks and the desktop helpers, with close and
 * click handlers run through the barrier.
 */
#include "form_window.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "barrier.h"
#include "desktop.h"

namespace toolkit {

void FormWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from hiding the window itself; what a close does is left to
    // onClose.
    event->ignore();
    CallHandler([this] {
        if (onClose) onClose();
    });
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResize) onResize();
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        desktop::BringBackModal(this);
    }
    if (event->type() == QEvent::WindowStateChange) desktop::KeepFixedSize(this);
}

bool WindowEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Expose) changed_();
    return QObject::eventFilter(watched, event);
}

void ClientArea::mousePressEvent(QMouseEvent* event) { click_.Press(event); }

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    // Release is tested first because it also clears the pressed state, even with no onClick set.
    if (click_.Release(event, this) && onClick) CallHandler(onClick);
}

}  // namespace toolkit
