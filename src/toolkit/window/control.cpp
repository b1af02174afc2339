#include "toolkit/window/control.h"

#include <QAccessible>
#include <QWidget>

#include "host/internal/qt_text.h"
#include "window/internal/focus_keeper.h"

namespace toolkit {

Control::Control(Container& parent, QWidget* widget, const Twips& place) : widget_(widget) {
    widget_->setParent(parent.ContainerWidget());
    widget_->setGeometry(TwipsToPixels(place.left), TwipsToPixels(place.top),
                         TwipsToPixels(place.width), TwipsToPixels(place.height));
    widget_->show();
}

// The widget belongs to its container's widget tree and goes with it.
Control::~Control() = default;

void Control::SetVisible(bool visible) {
    visible_ = visible;
    widget_->setVisible(visible);
}
bool Control::Visible() const { return visible_; }
void Control::SetEnabled(bool enabled) {
    if (!enabled) focus_keeper::Disabling(widget_);
    widget_->setEnabled(enabled);
    if (enabled) focus_keeper::Enabled(widget_);
}
bool Control::Enabled() const { return widget_->isEnabled(); }
void Control::SetToolTip(const std::string& text) { widget_->setToolTip(ToShownName(text)); }
void Control::SetAccessibleName(const std::string& name) {
    const QString shown = ToShownName(name);
    widget_->setAccessibleName(shown);
    // A drop-down list tells its choice as its name on Linux, as assistive tools there expect;
    // what the list is goes into its description.
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget_);
    if (accessible && accessible->text(QAccessible::Name) != shown) {
        widget_->setAccessibleDescription(shown);
    }
}
void Control::SetFocus() {
    widget_->window()->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}
bool Control::HasFocus() const { return widget_->hasFocus() || focus_keeper::Keeps(widget_); }
void Control::Refresh() { widget_->repaint(); }
int Control::Left() const { return widget_->x(); }
int Control::Top() const { return widget_->y(); }
int Control::Width() const { return widget_->width(); }
int Control::Height() const { return widget_->height(); }

void SetTabOrder(std::initializer_list<Control*> controls) {
    // Qt leaves the chain alone for a pair with a control that never takes the focus (a label,
    // a frame), so those are left out of it here.
    const Control* previous = nullptr;
    for (const Control* control : controls) {
        if (control->Widget()->focusPolicy() == Qt::NoFocus) continue;
        if (previous) QWidget::setTabOrder(previous->Widget(), control->Widget());
        previous = control;
    }
}

}  // namespace toolkit
