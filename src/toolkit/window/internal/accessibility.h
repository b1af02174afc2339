#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// What assistive tools are told beyond what Qt tells of a plain widget: a form is a frame or a
// dialog, modal while it is shown modal; a control can be given its role (a picture, a group, a
// progress bar with its value).

#include <QAccessible>

class QWidget;

namespace toolkit::accessibility {

// Once per application, before the first window is made.
void Install();

// The role assistive tools see for this widget, in place of Qt's choice.
void SetRole(QWidget* widget, QAccessible::Role role);

// A progress bar's value, 0 to 100; assistive tools hear of each change.
void SetValue(QWidget* widget, int percent);

}  // namespace toolkit::accessibility
