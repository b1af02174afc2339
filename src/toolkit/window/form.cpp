#include "toolkit/window/form.h"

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
#include <QWindow>

#include "barrier.h"
#include "click_tracker.h"
#include "desktop.h"
#include "form_registry.h"
#include "qt_colors.h"
#include "qt_text.h"
#include "toolkit/window/widgets.h"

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

// The window itself: hands the close box to the form and tells it of a new size.
class FormWindow : public QWidget {
  public:
    std::function<void()> onClose;
    std::function<void()> onResize;

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        CallHandler([this] {
            if (onClose) onClose();
        });
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (onResize) onResize();
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
            desktop::BringBackModal(this);
        }
    }
};

// The platform window's moves and exposures, which is when a window manager's frame shows.
class WindowEvents : public QObject {
  public:
    explicit WindowEvents(std::function<void()> changed) : changed_(std::move(changed)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Expose) changed_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> changed_;
};

// The frame the window manager last put around a form. A form shown for the first time is
// placed with it, since its own frame is known only once the window manager has framed it.
QMargins lastFrame;

// The inner area; clicks on it count as clicks on the form.
class ClientArea : public QWidget {
  public:
    using QWidget::QWidget;
    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override { click_.Press(event); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (click_.Release(event, this) && onClick) CallHandler(onClick);
    }

  private:
    ClickTracker click_;
};

}  // namespace

struct Form::Impl {
    FormStyle style;
    std::unique_ptr<FormWindow> window;
    ClientArea* client = nullptr;
    QMenuBar* menuBar = nullptr;
    bool loaded = false;
    bool shownOnce = false;
    QPointer<QEventLoop> modalLoop;
    Picture icon;
    MousePointer pointer = MousePointer::Default;
    std::unique_ptr<QShortcut> enter;
    std::unique_ptr<QShortcut> enterPad;
    std::unique_ptr<QShortcut> escape;
    int innerWidth = 0;
    int innerHeight = 0;
    bool centring = false;  // until the window manager has framed the window
    QMargins frame;         // as the window manager last framed this window
    QMargins centredWith;
    QPointer<QScreen> centreOn;
    std::unique_ptr<WindowEvents> frameWatch;

    bool FullScreen() const {
        return style.border == BorderStyle::None && style.windowState == WindowState::Maximized;
    }

    int MenuHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }
    void Arrange() {
        const int menu = MenuHeight();
        if (FullScreen()) {
            // The window takes whatever the screen gives it.
            const QSize size = window->size();
            if (menuBar) menuBar->setGeometry(0, 0, size.width(), menu);
            client->setGeometry(0, menu, size.width(), size.height() - menu);
            return;
        }
        if (menuBar) menuBar->setGeometry(0, 0, innerWidth, menu);
        client->setGeometry(0, menu, innerWidth, innerHeight);
        window->setFixedSize(innerWidth, innerHeight + menu);
    }

    // A shown full-screen form stays where it is; a hidden one goes to the screen of the
    // window that opens it.
    QScreen* Screen() {
        if (!window->isVisible()) {
            QScreen* target = desktop::ProgramScreen(window.get());
            if (target && window->screen() != target) window->setScreen(target);
        }
        return window->screen();
    }
    QSize ScreenPixels() {
        const QScreen* screen = Screen();
        if (!screen) return {};
        return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    }

    // Puts the middle of the outer frame at the middle of the screen's free area.
    void Centre() {
        const QScreen* screen = centreOn ? centreOn.data() : QGuiApplication::primaryScreen();
        if (!screen) return;
        centredWith = frame.isNull() ? lastFrame : frame;
        const QSize outer = window->size().grownBy(centredWith);
        const QRect area = screen->availableGeometry();
        const QPoint inner(area.x() + (area.width() - outer.width()) / 2 + centredWith.left(),
                           area.y() + (area.height() - outer.height()) / 2 + centredWith.top());
        window->setGeometry(QRect(inner, window->size()));
    }
    // Once the window manager has framed the window, its frame is known: centre again with it.
    void Framed() {
        if (!centring) return;
        const QWindow* handle = window->windowHandle();
        if (!handle || !handle->isExposed()) return;
        const QMargins margins = handle->frameMargins();
        // Without a window manager's frame Qt reports the window's distances to the screen's
        // edges instead; a frame wider than the window itself is one of those.
        if (margins.isNull() || margins.left() + margins.right() > window->width() ||
            margins.top() + margins.bottom() > window->height()) {
            return;
        }
        frame = margins;
        lastFrame = margins;
        centring = false;
        if (margins != centredWith) Centre();
    }
    void WatchFrame() {
        QWindow* handle = window->windowHandle();
        if (handle && !frameWatch) {
            frameWatch = std::make_unique<WindowEvents>([this] { Framed(); });
            handle->installEventFilter(frameWatch.get());
        }
    }

    void ShowFullScreen() {
        QScreen* screen = Screen();
        if (!style.showInTaskbar) desktop::SkipTaskbar(window.get());
        if (screen) window->setGeometry(screen->geometry());
        window->showFullScreen();
    }

    // The window manager may iconify even a dialog that offers no minimize button; the owner
    // it is transient for brings it back along with itself.
    void SetOwner() {
        QWidget* owner = QApplication::activeWindow();
        if (owner == window.get()) return;
        window->winId();
        if (QWindow* handle = window->windowHandle()) {
            handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
        }
    }
};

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
    if (!style.showInTaskbar && style.border == BorderStyle::None && !impl_->FullScreen()) {
        flags |= Qt::Tool;
    }
    window->setWindowFlags(flags);
    impl_->innerWidth = TwipsToPixels(style.innerWidthTwips);
    impl_->innerHeight = TwipsToPixels(style.innerHeightTwips);
    if (impl_->FullScreen()) {
        window->setProperty("screenPixels", true);
        if (QScreen* screen = impl_->Screen()) window->resize(screen->geometry().size());
    }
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
    if (OnLoad) OnLoad();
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
        impl_->centreOn = desktop::ProgramScreen(window);
        impl_->Centre();
        impl_->centring = true;
    }
    impl_->shownOnce = true;
    if (modality == Modality::Modal) window->setWindowModality(Qt::ApplicationModal);
    if (impl_->FullScreen() && !wasVisible) {
        impl_->ShowFullScreen();
    } else {
        window->show();
    }
    impl_->WatchFrame();
    window->raise();
    window->activateWindow();
    if (!wasVisible && OnActivate) OnActivate();
    if (modality == Modality::Modal) {
        QEventLoop loop;
        impl_->modalLoop = &loop;
        if (window->isVisible()) loop.exec();
        impl_->modalLoop = nullptr;
        if (impl_->window) impl_->window->setWindowModality(Qt::NonModal);
    }
}

void Form::Hide() {
    Load();
    impl_->centring = false;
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

void Form::SetMousePointer(MousePointer pointer) {
    impl_->pointer = pointer;
    if (pointer == MousePointer::Hourglass) {
        impl_->window->setCursor(Qt::WaitCursor);
    } else {
        impl_->window->unsetCursor();
    }
}
MousePointer Form::GetMousePointer() const { return impl_->pointer; }

void Form::SetDefaultButton(CommandButton* button) {
    auto press = [button] {
        CallHandler([button] { CallHandler([button] { button->Press(); }); });
    };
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
        impl_->menuBar->setNativeMenuBar(false);
        impl_->menuBar->show();
        impl_->Arrange();
    }
    return impl_->menuBar;
}

}  // namespace toolkit
