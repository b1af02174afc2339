#include "toolkit/window/form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include "host/internal/qt_text.h"
#include "toolkit/window/widgets.h"
#include "window/internal/application_state.h"
#include "window/internal/barrier.h"
#include "window/internal/desktop.h"
#include "window/internal/form_impl.h"
#include "window/internal/form_registry.h"
#include "window/internal/qt_colors.h"
#include "window/internal/title_bar.h"

namespace toolkit {

namespace {
// The window manager's decorations for a border style.
Qt::WindowFlags WindowFlags(const FormStyle& style) {
    Qt::WindowFlags flags = Qt::Window;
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
    // A tool window stays out of the task bar, but window managers deny it the full screen.
    if (!style.showInTaskbar && style.border == BorderStyle::None &&
        style.windowState != WindowState::Maximized) {
        flags |= Qt::Tool;
    }
    return flags;
}
}  // namespace

// The window manager may iconify even a dialog that offers no minimize button; the owner it is
// transient for brings it back along with itself.
void Form::Impl::SetOwner() {
    QWidget* owner = QApplication::activeWindow();
    if (owner == window.get()) return;
    window->winId();
    if (QWindow* handle = window->windowHandle()) {
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
    }
}

// Other forms take no input meanwhile; returns once the form is hidden, unloaded or destroyed.
// A handler inside the loop may destroy the form, and this with it: then nothing of it is left
// to touch.
void Form::Impl::RunModal() {
    QEventLoop loop;
    modalLoop = &loop;
    const QPointer<QWidget> alive = window.get();
    if (window->isVisible()) loop.exec();
    if (!alive) return;
    modalLoop = nullptr;
    window->setWindowModality(Qt::NonModal);
}

Form::Form(const FormStyle& style) : impl_(std::make_unique<Impl>()) {
    impl_->style = style;
    impl_->window = std::make_unique<FormWindow>();
    QWidget* window = impl_->window.get();
    impl_->client = new ClientArea(window);
    impl_->client->setAutoFillBackground(true);
    QPalette palette = impl_->client->palette();
    palette.setColor(QPalette::Window, ToQColor(style.backColor));
    impl_->client->setPalette(palette);
    window->setWindowTitle(ToQString(style.caption));
    window->setWindowFlags(WindowFlags(style));
    impl_->innerWidth = TwipsToPixels(style.innerWidthTwips);
    impl_->innerHeight = TwipsToPixels(style.innerHeightTwips);
    if (impl_->FullScreen()) {
        window->setProperty("screenPixels", true);
        if (QScreen* screen = impl_->Screen()) window->resize(screen->geometry().size());
    }
    impl_->centring = std::make_unique<ScreenCentring>(window);
    impl_->Arrange();
    impl_->window->onClose = [this] { Unload(); };
    impl_->window->onResize = [impl = impl_.get()] {
        if (impl->FullScreen()) impl->Arrange();
    };
    impl_->client->onClick = [this] {
        if (OnClick) OnClick();
    };
}

Form::~Form() {
    if (impl_->modalLoop) impl_->modalLoop->quit();
    if (impl_->loaded) {
        impl_->loaded = false;
        impl_->window->hide();
        FormRegistry::Unloaded();
    }
}

void Form::Load() {
    if (impl_->loaded) return;
    impl_->loaded = true;
    FormRegistry::Loaded();
    if (!OnLoad) return;
    // The program's start-up loads its first form from main(), where no barrier stands: the
    // barrier takes that load's handler as it takes one that Qt calls. Inside a handler, what
    // the load throws goes on to the handler's own barrier, ending the handler there.
    if (HandlerRunning()) {
        OnLoad();
    } else {
        CallHandler(OnLoad);
    }
}

void Form::Show(Modality modality) {
    Load();
    if (!impl_->loaded) return;
    QWidget* window = impl_->window.get();
    const bool wasVisible = window->isVisible();
    // The menu bar knows its height only once its menus are in.
    impl_->Arrange();
    const bool dialog = impl_->style.border == BorderStyle::FixedDialog;
    if (!wasVisible && dialog) impl_->SetOwner();
    // The main window is centred when it first shows, a dialog each time.
    if (!wasVisible && impl_->style.border != BorderStyle::None && (dialog || !impl_->shownOnce)) {
        impl_->centring->Start(desktop::ProgramScreen(window));
    }
    impl_->shownOnce = true;
    if (modality == Modality::Modal) window->setWindowModality(Qt::ApplicationModal);
    if (impl_->FullScreen() && !wasVisible) {
        impl_->ShowFullScreen();
    } else if (impl_->style.border == BorderStyle::None) {
        window->show();
    } else {
        ShowFixedSizeWindow(window, dialog ? TitleButtons::Close : TitleButtons::MinimizeAndClose,
                            [impl = impl_.get()] { impl->Arrange(); });
    }
    impl_->centring->Watch();
    window->raise();
    window->activateWindow();
    if (!wasVisible && OnActivate) OnActivate();
    if (modality == Modality::Modal) impl_->RunModal();
}

void Form::Hide() {
    Load();
    impl_->centring->Stop();
    impl_->window->hide();
    if (impl_->modalLoop) impl_->modalLoop->quit();
}

bool Form::Unload() {
    if (!impl_->loaded) return true;
    bool cancel = false;
    if (OnUnload) OnUnload(cancel);
    if (cancel) return false;
    if (!impl_->loaded) return true;  // the handler unloaded it already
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
    impl_->innerHeight = TwipsToPixels(twips) - impl_->MenuHeight();
    impl_->Arrange();
}
int Form::InnerWidth() const {
    return impl_->FullScreen() ? impl_->ScreenPixels().width() : impl_->innerWidth;
}
int Form::InnerHeight() const {
    return impl_->FullScreen() ? impl_->ScreenPixels().height() : impl_->innerHeight;
}

void Form::SetFocus() {
    QWidget* window = impl_->window.get();
    window->activateWindow();
    // As on Windows, the focus goes on to the control that had it last, so that a key on it
    // (Down on the scroll bar, say) can be followed by the next one.
    QWidget* last = window->focusWidget();
    if (last && last != window && last->isVisible() && last->isEnabled()) {
        last->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        window->setFocus();
    }
}

void Form::SetAccessibleName(const std::string& name) {
    Window()->setAccessibleName(ToShownName(name));
}

void Form::SetMousePointer(MousePointer pointer) {
    impl_->pointer = pointer;
    if (pointer == MousePointer::Hourglass) {
        impl_->window->setCursor(Qt::WaitCursor);
    } else {
        impl_->window->unsetCursor();
    }
}
MousePointer Form::GetMousePointer() const { return impl_->pointer; }

// The keys a form takes wherever its focus is: Enter for the default button, Esc for the cancel
// button. The default button wears the default frame.
void Form::SetDefaultButton(CommandButton* button) {
    auto press = [button] { CallHandler([button] { button->Press(); }); };
    impl_->enter = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Return), impl_->window.get());
    impl_->enterPad = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Enter), impl_->window.get());
    QObject::connect(impl_->enter.get(), &QShortcut::activated, press);
    QObject::connect(impl_->enterPad.get(), &QShortcut::activated, press);
    if (auto* push = qobject_cast<QPushButton*>(button->Widget())) push->setDefault(true);
}

void Form::SetCancelButton(CommandButton* button) {
    impl_->escape = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Escape), impl_->window.get());
    QObject::connect(impl_->escape.get(), &QShortcut::activated,
                     [button] { CallHandler([button] { button->Press(); }); });
}

QWidget* Form::ContainerWidget() const { return impl_->client; }
QWidget* Form::Window() const { return impl_->window.get(); }

}  // namespace toolkit

namespace toolkit::FormRegistry {

void Loaded() { ++State().loadedForms; }
void Unloaded() {
    // Qt remembers an exit asked for outside the loop and ends every later loop at once, modal
    // ones too; so ask only while the program's own loop runs.
    ApplicationState& state = State();
    if (--state.loadedForms == 0 && state.running) QCoreApplication::exit(0);
}
int LoadedCount() { return State().loadedForms; }
void SetRunning(bool running) { State().running = running; }

}  // namespace toolkit::FormRegistry
