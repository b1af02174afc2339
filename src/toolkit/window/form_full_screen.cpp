// A borderless maximized form: it covers its whole screen and counts the screen's own pixels.

#include <QScreen>

#include "window/internal/desktop.h"
#include "window/internal/form_impl.h"

namespace toolkit {

// A shown full-screen form stays where it is; a hidden one goes to the screen of the window
// that opens it.
QScreen* Form::Impl::Screen() {
    if (!window->isVisible()) {
        QScreen* target = desktop::ProgramScreen(window.get());
        if (target && window->screen() != target) window->setScreen(target);
    }
    return window->screen();
}

QSize Form::Impl::ScreenPixels() {
    const QScreen* screen = Screen();
    if (!screen) return {};
    return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
}

void Form::Impl::ShowFullScreen() {
    QScreen* screen = Screen();
    if (!style.showInTaskbar) desktop::SkipTaskbar(window.get());
    if (screen) window->setGeometry(screen->geometry());
    window->showFullScreen();
}

}  // namespace toolkit
