// Where a form's window goes: centred on its screen's free area, frame included, once the window
// manager has said how wide its frame is.

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "application_state.h"
#include "form_impl.h"

namespace toolkit {

// Puts the middle of the outer frame at the middle of the screen's free area.
void Form::Impl::Centre() {
    const QScreen* screen = centreOn ? centreOn.data() : QGuiApplication::primaryScreen();
    if (!screen) return;
    centredWith = frame.isNull() ? State().lastFrame : frame;
    const QSize outer = window->size().grownBy(centredWith);
    const QRect area = screen->availableGeometry();
    const QPoint inner(area.x() + (area.width() - outer.width()) / 2 + centredWith.left(),
                       area.y() + (area.height() - outer.height()) / 2 + centredWith.top());
    window->setGeometry(QRect(inner, window->size()));
}

// Once the window manager has framed the window, its frame is known: centre again with it.
void Form::Impl::Framed() {
    if (!centring) return;
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return;
    const QMargins margins = handle->frameMargins();
    // Without a window manager's frame Qt reports the window's distances to the screen's
    // edges instead; a frame wider than the window itself is one of those.
    if (margins.isNull() || margins.left() + margins.right() > window->width() ||
        margins.top() + margins.bottom() > window->height()) {
        return;
    }
    frame = margins;
    State().lastFrame = margins;
    centring = false;
    if (margins != centredWith) Centre();
}

void Form::Impl::WatchFrame() {
    QWindow* handle = window->windowHandle();
    if (handle && !frameWatch) {
        frameWatch = std::make_unique<WindowEvents>([this] { Framed(); });
        handle->installEventFilter(frameWatch.get());
    }
}

}  // namespace toolkit
