#pragma once

#include <initializer_list>
#include <string>

#include "toolkit/window/form.h"
#include "toolkit/window/geometry.h"

class QWidget;

namespace toolkit {

// A child control: owns its platform widget, placed in twips in its container.
class Control {
  public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void SetVisible(bool visible);
    bool Visible() const;  // as set, whether or not the form is shown
    void SetEnabled(bool enabled);
    bool Enabled() const;
    void SetToolTip(const std::string& text);  // one line: a file name, or a few words
    // What a screen reader calls the control; a new name is read out where it has the focus.
    void SetAccessibleName(const std::string& name);
    void SetFocus();
    bool HasFocus() const;
    // Paints the control on screen now.
    virtual void Refresh();

    // Position and size in the container, in pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    QWidget* Widget() const { return widget_; }

  protected:
    Control(Container& parent, QWidget* widget, const Twips& place);

  private:
    QWidget* widget_;  // owned by the container's widget tree
    bool visible_ = true;
};

// Keyboard focus moves through the controls in this order; those that take no focus (labels,
// frames, picture boxes not made focusable) and, at the time, hidden or disabled ones are passed.
void SetTabOrder(std::initializer_list<Control*> controls);

}  // namespace toolkit
