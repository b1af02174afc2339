#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// What a desktop's window manager needs beyond Qt's own hints, and
// which screen the program's windows belong on.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

class QScreen;
class QWidget;

namespace toolkit::desktop {

// The screen of the active window, else of a shown one, else the primary screen; `except`
// never counts.
QScreen* ProgramScreen(const QWidget* except = nullptr);

// Keeps a window that is about to be shown out of the task bar and the pager. Only X11 has
// the states for it; elsewhere nothing happens.
void SkipTaskbar(QWidget* window);

// Tells the X11 window manager that a window of a fixed size is moved and closed, and minimized
// where `minimize` says, but never resized or maximized, in its functions and its buttons alike:
// Qt's Motif hints offer resizing whatever the size. Qt writes its own at every show, so this
// goes after each. Elsewhere nothing happens.
void FixedSizeMotifHints(QWidget* window, bool minimize);

// Reports every top-level window that the X11 window manager hands the focus to. Qt itself
// reports only those it lets become active, never one that a modal dialog blocks.
class FocusWatch : public QAbstractNativeEventFilter {
  public:
    explicit FocusWatch(std::function<void(QWidget*)> focused);
    ~FocusWatch() override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    std::function<void(QWidget*)> focused_;
};

// A window was activated: if a modal form is up but minimized, it comes back.
void BringBackModal(QWidget* activated);

// Where the compositor stacks windows by the focus alone (Wayland), a window that a modal form
// blocks can be activated above it: the modal form takes the focus back, and with it the top.
class ModalOnTop {
  public:
    ModalOnTop();
    ~ModalOnTop();
    ModalOnTop(const ModalOnTop&) = delete;
    ModalOnTop& operator=(const ModalOnTop&) = delete;

  private:
    QMetaObject::Connection connection_;
};

// A window of a fixed size is never maximized: where a compositor's key or menu asks for it
// whatever the window's hints, the window stays as it was.
void KeepFixedSize(QWidget* window);

// Device pixels per Qt pixel for a widget on a form that works in screen pixels, else 1.
double ScreenPixelRatio(const QWidget* widget);

}  // namespace toolkit::desktop
