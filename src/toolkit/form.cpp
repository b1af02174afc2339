/*
 * Runs a form on top of a Qt window, keeping "loaded" apart from "visible". Show loads the form if
 * needed, places and shows the window and, when modal, blocks in a nested event loop that Hide,
 * Unload or the destructor ends. The close box goes to Unload, whose handler may refuse. Load
 * raises the count in FormRegistry, and Unload or the destructor lowers it; when it reaches zero,
 * the program's main loop is told to exit.
 */
#include "toolkit/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include "toolkit/click_tracker.h"
#include "toolkit/form_registry.h"
#include "toolkit/qt_colors.h"
#include "toolkit/qt_text.h"
#include "toolkit/widgets.h"

namespace toolkit {

namespace FormRegistry {
namespace {
int loadedForms = 0;
bool running = false;
}  // namespace
void Loaded() { ++loadedForms; }
void Unloaded() {
    // Qt remembers an exit asked for outside the loop and ends every later loop at once, modal
    // ones too; so ask only while the program's own loop runs.
    if (--loadedForms == 0 && running) QCoreApplication::exit(0);
}
int LoadedCount() { return loadedForms; }
void SetRunning(bool value) { running = value; }
}  // namespace FormRegistry

namespace {

// The window itself: hands the close box to the form.
class FormWindow : public QWidget {
  public:
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event stops Qt from closing the window itself. Unload hides it, and only if
        // the handler does not cancel.
        event->ignore();
        if (onClose) onClose();
    }
};

// The inner area; clicks on it count as clicks on the form.
class ClientArea : public QWidget {
  public:
    using QWidget::QWidget;
    std::function<void()> onClick;

  protected:
    // Press and release must both reach the tracker, which decides at the release whether this was
    // a click.
    void mousePressEvent(QMouseEvent* event) override { click_.Press(event); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (click_.Release(event, this) && onClick) onClick();
    }

  private:
    ClickTracker click_;
};

}  // namespace

struct Form::Impl {
    FormStyle style;
    std::unique_ptr<FormWindow> window;
    // The client area and the menu bar are children of the window, which deletes them; these
    // pointers do not own them.
    ClientArea* client = nullptr;
    QMenuBar* menuBar = nullptr;
    bool loaded = false;
    bool shownOnce = false;
    // Points at a loop on Show's stack and is null when no modal Show is running.
    QPointer<QEventLoop> modalLoop;
    Picture icon;
    MousePointer pointer = MousePointer::Default;
    // The shortcuts are also children of the window. Declared after it, they are destroyed before
    // it; the other order would delete them twice.
    std::unique_ptr<QShortcut> enter;
    std::unique_ptr<QShortcut> enterPad;
    std::unique_ptr<QShortcut> escape;
    // Size of the client area in pixels, without the menu bar.
    int innerWidth = 0;
    int innerHeight = 0;

    // Uses the size hint because the bar's actual height is set only by Arrange, from this value.
    int MenuHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }
    void Arrange() {
        const int menu = MenuHeight();
        if (menuBar) menuBar->setGeometry(0, 0, innerWidth, menu);
        client->setGeometry(0, menu, innerWidth, innerHeight);
        // The menu bar adds to the window instead of taking room from the client: 300 by 200 with
        // a 20-pixel bar gives a window of 300 by 220 and a client starting at y = 20.
        window->setFixedSize(innerWidth, innerHeight + menu);
    }
};

Form::Form(const FormStyle& style) : impl_(std::make_unique<Impl>()) {
    impl_->style = style;
    impl_->window = std::make_unique<FormWindow>();
    QWidget* window = impl_->window.get();
    impl_->client = new ClientArea(window);
    // Without this, the background colour set in the palette would not be painted.
    impl_->client->setAutoFillBackground(true);
    QPalette palette = impl_->client->palette();
    palette.setColor(QPalette::Window, ToQColor(style.backColor));
    impl_->client->setPalette(palette);
    window->setWindowTitle(ToQString(style.caption));
    Qt::WindowFlags flags = Qt::Window;
    // CustomizeWindowHint switches off the default title bar parts, so those wanted are listed one
    // by one. FixedSingle has a minimize button and FixedDialog does not.
    switch (style.border) {
        case BorderStyle::FixedSingle:
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                     Qt::MSWindowsFixedSizeDialogHint;
            break;
        case BorderStyle::FixedDialog:
            flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                    Qt::MSWindowsFixedSizeDialogHint;
            break;
        case BorderStyle::None:
            flags |= Qt::FramelessWindowHint;
            break;
    }
    // Tool windows normally get no taskbar entry. The setting has an effect only on forms without
    // a border.
    if (!style.showInTaskbar && style.border == BorderStyle::None) flags |= Qt::Tool;
    window->setWindowFlags(flags);
    impl_->innerWidth = TwipsToPixels(style.innerWidthTwips);
    impl_->innerHeight = TwipsToPixels(style.innerHeightTwips);
    impl_->Arrange();
    impl_->window->onClose = [this] { Unload(); };
    impl_->client->onClick = [this] {
        if (OnClick) OnClick();
    };
}

Form::~Form() {
    // Ends a modal Show still waiting on this form. OnUnload is not called on this path, so
    // destruction cannot be cancelled.
    if (impl_->modalLoop) impl_->modalLoop->quit();
    if (impl_->loaded) {
        impl_->loaded = false;
        impl_->window->hide();
        FormRegistry::Unloaded();
    }
}

void Form::Load() {
    if (impl_->loaded) return;
    // Set before OnLoad runs, so a handler that calls Show or Hide does not load the form again.
    impl_->loaded = true;
    FormRegistry::Loaded();
    if (OnLoad) OnLoad();
}

void Form::Show(Modality modality) {
    Load();
    // OnLoad may have unloaded the form, and then nothing is shown.
    if (!impl_->loaded) return;
    QWidget* window = impl_->window.get();
    const bool wasVisible = window->isVisible();
    if (!impl_->shownOnce) {
        impl_->shownOnce = true;
        // The window needs its size before it can be centred. This happens on the first Show only,
        // so a later one keeps the position.
        impl_->Arrange();
        if (impl_->style.border != BorderStyle::None) {
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (screen) {
                const QRect area = screen->availableGeometry();
                const QSize size = window->frameGeometry().size().expandedTo(window->size());
                // With the area's centre at (960, 540) and a size of 400 by 300, the corner goes
                // to (760, 390).
                window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
            }
        }
    }
    // The menu bar knows its height only once its menus are in.
    impl_->Arrange();
    // Qt applies a change of modality only to a window that is not yet visible, so this precedes
    // show().
    if (modality == Modality::Modal) window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    // Fires only when the window goes from hidden to visible, not when Show merely raises it.
    if (!wasVisible && OnActivate) OnActivate();
    if (modality == Modality::Modal) {
        QEventLoop loop;
        impl_->modalLoop = &loop;
        // OnActivate may already have hidden or unloaded the form, before there was a loop to
        // quit. Entering the loop then would wait with no window left to end it.
        if (window->isVisible()) loop.exec();
        impl_->modalLoop = nullptr;
        // Reset so that a later non-modal Show does not block the other windows.
        if (impl_->window) impl_->window->setWindowModality(Qt::NonModal);
    }
}

void Form::Hide() {
    // Hiding an unloaded form loads it and runs OnLoad. A hidden form still counts as loaded and
    // keeps the program running.
    Load();
    impl_->window->hide();
    if (impl_->modalLoop) impl_->modalLoop->quit();
}

bool Form::Unload() {
    if (!impl_->loaded) return true;
    bool cancel = false;
    if (OnUnload) OnUnload(cancel);
    if (cancel) return false;
    if (!impl_->loaded) return true;  // the handler unloaded it already
    // Cleared before the count goes down, so that one load is counted off once. The window object
    // remains, and the form can be loaded again.
    impl_->loaded = false;
    impl_->window->hide();
    if (impl_->modalLoop) impl_->modalLoop->quit();
    FormRegistry::Unloaded();
    return true;
}

bool Form::Loaded() const { return impl_->loaded; }
bool Form::Visible() const { return impl_->window->isVisible(); }

void Form::SetCaption(const std::string& caption) {
    impl_->window->setWindowTitle(ToQString(caption));
}
std::string Form::Caption() const { return FromQString(impl_->window->windowTitle()); }

void Form::SetIcon(const Picture& icon) {
    impl_->icon = icon;
    impl_->window->setWindowIcon(QIcon(QPixmap::fromImage(icon.Pixels())));
}
Picture Form::Icon() const { return impl_->icon; }

void Form::SetWidthTwips(int twips) {
    impl_->innerWidth = TwipsToPixels(twips);
    impl_->Arrange();
}
void Form::SetHeightTwips(int twips) {
    // The height given here includes the menu bar, unlike the one in FormStyle: 220 pixels with a
    // 20-pixel bar leave 200 for the client.
    impl_->innerHeight = TwipsToPixels(twips) - impl_->MenuHeight();
    impl_->Arrange();
}
int Form::InnerWidth() const { return impl_->innerWidth; }
int Form::InnerHeight() const { return impl_->innerHeight; }

void Form::SetFocus() {
    QWidget* window = impl_->window.get();
    window->activateWindow();
    // As on Windows, the focus goes on to the control that had it last, so that a key on it
    // (Down on the scroll bar, say) can be followed by the next one.
    QWidget* last = window->focusWidget();
    // A control that is hidden or disabled cannot take the focus, so it goes to the window
    // instead.
    if (last && last != window && last->isVisible() && last->isEnabled()) {
        last->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        window->setFocus();
    }
}

void Form::SetMousePointer(MousePointer pointer) {
    impl_->pointer = pointer;
    // Only the hourglass changes the cursor. Other values restore the default one but are still
    // returned by GetMousePointer.
    if (pointer == MousePointer::Hourglass) {
        impl_->window->setCursor(Qt::WaitCursor);
    } else {
        impl_->window->unsetCursor();
    }
}
MousePointer Form::GetMousePointer() const { return impl_->pointer; }

void Form::SetDefaultButton(CommandButton* button) {
    auto press = [button] { button->Press(); };
    // Qt treats Return and the keypad's Enter as different keys, hence two shortcuts. A second
    // call replaces both and so detaches the earlier button. The button must outlive them, as the
    // handler keeps its bare pointer.
    impl_->enter = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Return), impl_->window.get());
    impl_->enterPad = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Enter), impl_->window.get());
    QObject::connect(impl_->enter.get(), &QShortcut::activated, press);
    QObject::connect(impl_->enterPad.get(), &QShortcut::activated, press);
}

void Form::SetCancelButton(CommandButton* button) {
    impl_->escape = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Escape), impl_->window.get());
    QObject::connect(impl_->escape.get(), &QShortcut::activated, [button] { button->Press(); });
}

QWidget* Form::ContainerWidget() const { return impl_->client; }
QWidget* Form::Window() const { return impl_->window.get(); }

QMenuBar* Form::MenuBar() {
    if (!impl_->menuBar) {
        impl_->menuBar = new QMenuBar(impl_->window.get());
        // A native bar could sit outside the window, while Arrange reserves room for it inside.
        impl_->menuBar->setNativeMenuBar(false);
        // A child added to a window already on screen stays hidden until it is shown explicitly.
        impl_->menuBar->show();
        impl_->Arrange();
    }
    return impl_->menuBar;
}

}  // namespace toolkit
