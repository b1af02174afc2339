// Where a top-level window goes: centred on its screen, frame included, once the window manager
// has said how wide its frame is.

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "window/internal/application_state.h"
#include "window/internal/form_window.h"

namespace toolkit {

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Expose) changed_();
    return QObject::eventFilter(watched, event);
}

void ScreenCentring::Start(QScreen* screen) {
    screen_ = screen;
    Centre();
    centring_ = true;
}

// After the window is shown, when it has a platform window to watch.
void ScreenCentring::Watch() {
    QWindow* handle = window_->windowHandle();
    if (handle && !watch_) {
        watch_ = std::make_unique<FrameWatch>([this] { Framed(); });
        handle->installEventFilter(watch_.get());
    }
}

// Puts the middle of the outer frame at the middle of the whole screen: a panel that takes room
// off the work area moves nothing.
void ScreenCentring::Centre() {
    const QScreen* screen = screen_ ? screen_.data() : QGuiApplication::primaryScreen();
    if (!screen) return;
    centredWith_ = frame_.isNull() ? State().lastFrame : frame_;
    const QSize outer = window_->size().grownBy(centredWith_);
    const QRect area = screen->geometry();
    const QPoint inner(area.x() + (area.width() - outer.width()) / 2 + centredWith_.left(),
                       area.y() + (area.height() - outer.height()) / 2 + centredWith_.top());
    window_->setGeometry(QRect(inner, window_->size()));
}

// Once the window manager has framed the window, its frame is known: centre again with it.
void ScreenCentring::Framed() {
    if (!centring_) return;
    const QWindow* handle = window_->windowHandle();
    if (!handle || !handle->isExposed()) return;
    const QMargins margins = handle->frameMargins();
    // Without a window manager's frame Qt reports the window's distances to the screen's
    // edges instead; a frame wider than the window itself is one of those.
    if (margins.isNull() || margins.left() + margins.right() > window_->width() ||
        margins.top() + margins.bottom() > window_->height()) {
        return;
    }
    frame_ = margins;
    State().lastFrame = margins;
    centring_ = false;
    if (margins != centredWith_) Centre();
}

}  // namespace toolkit
