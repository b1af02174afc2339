#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The focus of a control that is disabled while it has it, as on Windows: Qt moves it on to the
// next control; here it stays in the control's place, keys do nothing there, Tab and Shift+Tab
// move on from that place, and the control has it back once it is enabled again, unless the
// user has moved on meanwhile.

class QWidget;

namespace toolkit::focus_keeper {

// Before the control is disabled.
void Disabling(QWidget* control);
// After it is enabled again.
void Enabled(QWidget* control);
// Whether the focus is kept in the control's place.
bool Keeps(const QWidget* control);

}  // namespace toolkit::focus_keeper
