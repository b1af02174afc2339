#include "window/internal/form_window.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "window/internal/barrier.h"
#include "window/internal/desktop.h"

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
        // Focus marks show whenever the window is active, as on Windows, not only once a key
        // has moved the focus.
        setAttribute(Qt::WA_KeyboardFocusChange);
        desktop::BringBackModal(this);
    }
    if (event->type() == QEvent::WindowStateChange) desktop::KeepFixedSize(this);
}

void ClientArea::mousePressEvent(QMouseEvent* event) { click_.Press(event); }

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    // Release is tested first because it also clears the pressed state, even with no onClick set.
    if (click_.Release(event, this) && onClick) CallHandler(onClick);
}

}  // namespace toolkit
