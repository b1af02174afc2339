#include "window/internal/desktop.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace toolkit::desktop {

QScreen* ProgramScreen(const QWidget* except) {
    const QWidget* active = QApplication::activeWindow();
    if (active && active != except && active->screen()) return active->screen();
    // No window of the program has the focus: the one that is shown.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != except && window->isVisible() && window->screen()) return window->screen();
    }
    return QGuiApplication::primaryScreen();
}

namespace {

xcb_connection_t* X11Connection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void SkipTaskbar(QWidget* window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const xcb_atom_t states[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // Set on the unmapped window; Qt adds its own states to these when it maps it, and the
    // window manager drops them all when the window is hidden, so this goes before every show.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()),
                        Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

void FixedSizeMotifHints(QWidget* window, bool minimize) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    // The Motif hints' flags and bits, as window managers read them.
    constexpr std::uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2;
    constexpr std::uint32_t kMove = 4, kMinimizeFunction = 8, kClose = 32;
    constexpr std::uint32_t kBorder = 2, kTitle = 8, kMenu = 16, kMinimizeButton = 32;
    const std::uint32_t hints[5] = {
        kFunctionsGiven | kDecorationsGiven,
        kMove | kClose | (minimize ? kMinimizeFunction : 0),
        kBorder | kTitle | kMenu | (minimize ? kMinimizeButton : 0),
        0,
        0,
    };
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), atom, atom, 32, 5, hints);
    xcb_flush(connection);
}

FocusWatch::FocusWatch(std::function<void(QWidget*)> focused) : focused_(std::move(focused)) {
    if (X11Connection()) QCoreApplication::instance()->installNativeEventFilter(this);
}

FocusWatch::~FocusWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FocusWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_FOCUS_IN) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    if (focus->detail == XCB_NOTIFY_DETAIL_POINTER) return false;
    QWidget* widget = QWidget::find(focus->event);
    if (!widget || !widget->isWindow()) return false;
    // Qt is still handling the event; answer once it has.
    QTimer::singleShot(0, widget, [focused = focused_, window = QPointer<QWidget>(widget)] {
        if (window) focused(window);
    });
    return false;
}

void BringBackModal(QWidget* activated) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !activated || modal == activated->window()) return;
    if (!(modal->windowState() & Qt::WindowMinimized)) return;
    modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
    modal->show();
    modal->raise();
    modal->activateWindow();
}

ModalOnTop::ModalOnTop() {
    connection_ =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [](QWindow* focused) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!focused || !modal || !modal->isVisible() || modal->windowHandle() == focused)
                return;
            // Only a window the modal form blocks; a message box over the modal form is its own.
            const QWidget* widget = QWidget::find(focused->winId());
            if (!widget || !widget->isWindow() || widget->isAncestorOf(modal)) return;
            QTimer::singleShot(0, modal, [window = QPointer<QWidget>(modal)] {
                if (!window || window != QApplication::activeModalWidget()) return;
                // A Wayland client cannot raise a window, and sway only marks one that asks for the
                // focus; but a window that maps anew gets the focus and the top.
                if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
                    window->hide();
                    window->show();
                }
                window->raise();
                window->activateWindow();
            });
        });
}

ModalOnTop::~ModalOnTop() { QObject::disconnect(connection_); }

void KeepFixedSize(QWidget* window) {
    if (!(window->windowState() & Qt::WindowMaximized)) return;
    if (window->minimumSize() != window->maximumSize()) return;
    // After Qt has done with the change that asked for it.
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window && (window->windowState() & Qt::WindowMaximized)) {
            window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        }
    });
}

double ScreenPixelRatio(const QWidget* widget) {
    const QWidget* window = widget->window();
    if (!window->property("screenPixels").toBool()) return 1.0;
    // The window's own, which its buffer has: after a change of the output's scale the screen
    // tells the new one before the window is drawn at it.
    return window->devicePixelRatioF();
}

}  // namespace toolkit::desktop
