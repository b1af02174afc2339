#include "window/internal/focus_keeper.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace toolkit::focus_keeper {

namespace {

// An empty widget in the control's place, in the tab order right after it, that takes the
// focus for it; shown only while it holds it.
class Keeper : public QWidget {
  public:
    explicit Keeper(QWidget* control) : QWidget(control->parentWidget()), control_(control) {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    const QWidget* Control() const { return control_; }

    void Take() {
        setGeometry(control_->x(), control_->y(), 0, 0);
        show();
        QWidget::setTabOrder(control_, this);
        setFocus(Qt::OtherFocusReason);
    }

    void GiveBack() {
        if (!hasFocus()) return;
        control_->setFocus(Qt::OtherFocusReason);
        hide();
    }

  protected:
    // The disabled control's keys: nothing happens.
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        // Another window, a menu or a message box: the focus comes back here with the window.
        if (event->reason() == Qt::ActiveWindowFocusReason ||
            event->reason() == Qt::PopupFocusReason) {
            return;
        }
        hide();
    }

  private:
    QPointer<QWidget> control_;
};

Keeper* Of(const QWidget* control) {
    if (!control->parentWidget()) return nullptr;
    for (QObject* child : control->parentWidget()->children()) {
        auto* keeper = dynamic_cast<Keeper*>(child);
        if (keeper && keeper->Control() == control) return keeper;
    }
    return nullptr;
}

}  // namespace

void Disabling(QWidget* control) {
    if (!control->hasFocus() || !control->parentWidget()) return;
    Keeper* keeper = Of(control);
    if (!keeper) keeper = new Keeper(control);
    keeper->Take();
}

void Enabled(QWidget* control) {
    if (Keeper* keeper = Of(control)) keeper->GiveBack();
}

bool Keeps(const QWidget* control) {
    const Keeper* keeper = Of(control);
    return keeper && keeper->isVisible() && keeper->hasFocus();
}

}  // namespace toolkit::focus_keeper
