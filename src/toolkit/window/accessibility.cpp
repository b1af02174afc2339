/*
 * Describes the toolkit's widgets to screen readers through a factory that Qt asks for a widget's
 * interface. SetRole and SetValue leave dynamic properties on the widget; the factory reads the
 * role once, while Accessible reads the value anew at each request. Qt keeps an interface once
 * made, so a role has to be set before the widget's is first asked for.
 */
#include "window/internal/accessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QWidget>

#include "window/internal/form_window.h"

namespace toolkit::accessibility {

namespace {

constexpr const char* kRole = "accessibleRole";
constexpr const char* kValue = "accessibleValue";

class Accessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    Accessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // A modal form blocks the others: a screen reader says so and keeps to it.
        if (widget()->isWindow() && widget()->isModal() && widget()->isVisible()) {
            state.modal = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Other roles fall through to the base class, so a widget that is no progress bar does not
        // offer a percentage.
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar) {
            // The cast matters: the two bases lie at different addresses, and Qt turns the void
            // pointer straight back into a value interface.
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value && role() == QAccessible::ProgressBar) {
            // The second percent sign is literal: 40 reads as "40%".
            return QStringLiteral("%1%").arg(currentValue().toInt());
        }
        return QAccessibleWidget::text(kind);
    }

    // A value not yet set reads as 0.
    QVariant currentValue() const override { return widget()->property(kValue).toInt(); }
    void setCurrentValue(const QVariant&) override {}  // shown, not set by the user
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(kRole);
    // A role set by hand wins over the form test below.
    if (role.isValid()) return new Accessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    // A form's window: Qt tells a plain widget as a client area, which AT-SPI calls a filler.
    if (dynamic_cast<FormWindow*>(widget)) {
        const bool dialog = widget->windowType() == Qt::Dialog;
        return new Accessible(widget, dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    // Null leaves the object to Qt's other factories and its own defaults.
    return nullptr;
}

}  // namespace

void Install() { QAccessible::installFactory(&Factory); }

void SetRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(kRole, static_cast<int>(role));
}

void SetValue(QWidget* widget, int percent) {
    // A missing property also reads as 0, so without the validity test a first value of 0 would be
    // neither stored nor announced.
    if (widget->property(kValue).toInt() == percent && widget->property(kValue).isValid()) return;
    // Stored before the event goes out, since a listener may ask for the current value in answer
    // to it.
    widget->setProperty(kValue, percent);
    QAccessibleValueChangeEvent event(widget, percent);
    QAccessible::updateAccessibility(&event);
}

}  // namespace toolkit::accessibility
