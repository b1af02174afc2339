// The keys a form takes wherever its focus is: Enter for the default button, Esc for the cancel
// button.

#include <QKeySequence>
#include <QShortcut>

#include "barrier.h"
#include "form_impl.h"
#include "toolkit/window/widgets.h"

namespace toolkit {

void Form::SetDefaultButton(CommandButton* button) {
    auto press = [button] { CallHandler([button] { button->Press(); }); };
    impl_->enter = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Return), impl_->window.get());
    impl_->enterPad = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Enter), impl_->window.get());
    QObject::connect(impl_->enter.get(), &QShortcut::activated, press);
    QObject::connect(impl_->enterPad.get(), &QShortcut::activated, press);
}

void Form::SetCancelButton(CommandButton* button) {
    impl_->escape = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Escape), impl_->window.get());
    QObject::connect(impl_->escape.get(), &QShortcut::activated,
                     [button] { CallHandler([button] { button->Press(); }); });
}

}  // namespace toolkit
