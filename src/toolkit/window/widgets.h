#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/picture/picture.h"
#include "toolkit/window/control.h"

namespace toolkit {

// A push button. Graphical buttons show their picture above the caption.
class CommandButton : public Control {
  public:
    CommandButton(Container& parent, const Twips& place, const std::string& caption,
                  bool graphical = false);
    ~CommandButton() override;

    std::function<void()> OnClick;

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetPicture(const Picture& picture);
    Picture GetPicture() const;
    // Runs OnClick as a press by the user would, if the button is enabled.
    void Press();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A vertical scroll bar. OnChange when the value changes (a set, a click, a key, the wheel, a
// released drag); OnScroll while the thumb is dragged. Enabled, it takes the focus; Up and Down
// move it by the small change, Page Up and Page Down by the large one, Home and End to the ends;
// a notch of the wheel is one small change.
class VScrollBar : public Control {
  public:
    VScrollBar(Container& parent, const Twips& place);
    ~VScrollBar() override;

    std::function<void()> OnChange;
    std::function<void()> OnScroll;

    int Value() const;
    void SetValue(int value);
    int Min() const;
    int Max() const;
    void SetMin(int value);
    void SetMax(int value);
    void SetSmallChange(int step);
    void SetLargeChange(int step);
    // The wheel over the area and the controls in it by now moves this bar, while it is enabled.
    void TakeWheelOver(Control& area);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class Alignment { Left, Right, Center };

struct LabelStyle {
    Alignment alignment = Alignment::Left;
    bool border = false;
    Color backColor = colors::kButtonFace;
};

class Label : public Control {
  public:
    Label(Container& parent, const Twips& place, const std::string& caption,
          const LabelStyle& style = {});
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    Color BackColor() const;

  private:
    Color backColor_;
};

struct TextBoxStyle {
    bool border = true;
    bool readOnly = false;
    Color backColor = colors::kWindowBackground;
};

class TextBox : public Control {
  public:
    TextBox(Container& parent, const Twips& place, const TextBoxStyle& style = {});
    void SetText(const std::string& text);
    std::string Text() const;
    bool ReadOnly() const;
    Color BackColor() const;

  private:
    Color backColor_;
};

enum class FrameStyle { Invisible, HorizontalRule };

// A container with no caption: either an invisible group or a drawn horizontal rule.
class Frame : public Control, public Container {
  public:
    Frame(Container& parent, const Twips& place, FrameStyle style = FrameStyle::Invisible);
    QWidget* ContainerWidget() const override;
};

}  // namespace toolkit
