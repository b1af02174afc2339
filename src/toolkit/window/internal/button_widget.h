#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The push buttons' widgets.

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPointF>
#include <QRect>
#include <QShortcutEvent>
#include <QString>
#include <QToolButton>
#include <optional>

#include "toolkit/picture/picture.h"

namespace toolkit {

inline bool IsEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A push button as Windows has it: Enter presses the one with the focus (before any default
// button can take the key), and its mnemonic presses it at once, as a click does, where Qt's
// animated click would wait a tenth of a second first.
template <class Base>
class ButtonWidget : public Base {
  protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                if (IsEnter(static_cast<QKeyEvent*>(event))) {
                    event->accept();
                    return true;
                }
                break;
            case QEvent::KeyPress:
                if (auto* key = static_cast<QKeyEvent*>(event); IsEnter(key)) {
                    if (!key->isAutoRepeat()) this->click();
                    return true;
                }
                break;
            case QEvent::Shortcut:
                // Two buttons of one mnemonic: Qt moves the focus between them instead.
                if (!static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
                    this->setFocus(Qt::ShortcutFocusReason);
                    this->click();
                    return true;
                }
                break;
            default:
                break;
        }
        return Base::event(event);
    }
};

// The caption of a picture button in the size that fits it, and where it goes.
struct FittedCaption {
    QFont font;
    QPointF origin;  // of the baseline
};

// A graphical button: its picture at the top and its caption whole below it.
class PictureButtonWidget : public ButtonWidget<QToolButton> {
  public:
    Picture picture;
    QString caption;

    void SetCaption(const QString& text);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::optional<FittedCaption> fitted_;
    QRect fittedArea_;
    QFont fittedFont_;
};

}  // namespace toolkit
