#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/picture/picture.h"
#include "toolkit/window/geometry.h"

class QMenuBar;
class QWidget;

namespace toolkit {

class CommandButton;

// Something controls can be placed in: a form's inner area, a frame or a picture box.
class Container {
  public:
    virtual ~Container() = default;
    virtual QWidget* ContainerWidget() const = 0;
};

enum class BorderStyle {
    FixedSingle,  // fixed size, minimize button, close box
    FixedDialog,  // fixed size, close box only
    None,         // no title bar at all
};

// A borderless maximized form covers its whole screen, panels and docks included, and works in
// the screen's own pixels: its inner size and the picture boxes on it count device pixels.
enum class WindowState { Normal, Maximized };

struct FormStyle {
    std::string caption;
    BorderStyle border = BorderStyle::FixedSingle;
    int innerWidthTwips = 4680;
    int innerHeightTwips = 3195;
    Color backColor = colors::kButtonFace;
    bool showInTaskbar = true;
    WindowState windowState = WindowState::Normal;
};

enum class Modality { Modeless, Modal };

// A top-level window. It loads on first use: the first Show, Hide or Load runs OnLoad. Unload
// asks OnUnload, whose cancel flag keeps the form loaded; the close box goes the same way.
class Form : public Container {
  public:
    explicit Form(const FormStyle& style);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::function<void()> OnLoad;
    std::function<void(bool& cancel)> OnUnload;
    std::function<void()> OnActivate;
    std::function<void()> OnClick;

    void Load();
    // Modal: returns once the form is hidden or unloaded; other forms take no input meanwhile.
    void Show(Modality modality = Modality::Modeless);
    void Hide();
    // True when the form unloaded; false when OnUnload set the cancel flag.
    bool Unload();

    bool Loaded() const;
    bool Visible() const;

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetIcon(const Picture& icon);
    Picture Icon() const;

    // Outer size in twips; inner size in pixels. A full-screen form keeps its screen's size.
    void SetWidthTwips(int twips);
    void SetHeightTwips(int twips);
    int InnerWidth() const;
    int InnerHeight() const;

    void SetFocus();
    // What a screen reader calls the window, where the caption says nothing to a user.
    void SetAccessibleName(const std::string& name);
    void SetMousePointer(MousePointer pointer);
    MousePointer GetMousePointer() const;

    // Enter presses the default button where no push button has the focus (the focused one takes
    // it), and Esc the cancel button, wherever the focus is.
    void SetDefaultButton(CommandButton* button);
    void SetCancelButton(CommandButton* button);

    QWidget* ContainerWidget() const override;
    QWidget* Window() const;
    QMenuBar* MenuBar();  // made on first use, above the inner area

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace toolkit
