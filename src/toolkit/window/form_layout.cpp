// A form's inner area and the menu bar above it.

#include <QMenuBar>

#include "form_impl.h"
#include "title_bar.h"

namespace toolkit {

int Form::Impl::MenuHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }

int Form::Impl::TitleHeight() const { return TitleBarOf(window.get()) ? TitleBar::kHeight : 0; }

void Form::Impl::Arrange() {
    const int menu = MenuHeight();
    if (FullScreen()) {
        // The window takes whatever the screen gives it.
        const QSize size = window->size();
        if (menuBar) menuBar->setGeometry(0, 0, size.width(), menu);
        client->setGeometry(0, menu, size.width(), size.height() - menu);
        return;
    }
    // A title bar of the program's own makes the window taller; what is below it stays.
    const int title = TitleHeight();
    if (menuBar) menuBar->setGeometry(0, title, innerWidth, menu);
    client->setGeometry(0, title + menu, innerWidth, innerHeight);
    window->setFixedSize(innerWidth, title + menu + innerHeight);
}

QMenuBar* Form::MenuBar() {
    if (!impl_->menuBar) {
        impl_->menuBar = new QMenuBar(impl_->window.get());
        impl_->menuBar->setNativeMenuBar(false);
        impl_->menuBar->show();
        impl_->Arrange();
    }
    return impl_->menuBar;
}

}  // namespace toolkit
