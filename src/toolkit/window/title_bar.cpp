#include "window/internal/title_bar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

#include "window/internal/application_state.h"
#include "window/internal/desktop.h"

namespace toolkit {

namespace {

constexpr int kButtonSide = 24;
constexpr int kButtonGap = 3;  // from the bar's edges and between the buttons
constexpr int kIconSide = 16;
constexpr int kTextGap = 8;  // before the icon, between icon and caption, after the caption

enum class Glyph { Minimize, Close };

// The caption's and the glyphs' colour: greyed while the window is not the active one.
QColor CaptionColor(const QWidget* widget) {
    const bool active = widget->window()->isActiveWindow();
    return widget->palette().color(active ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText);
}

// One button of the bar: a glyph drawn in lines, so that it is sharp at any scale, and a
// rounded shade under the mouse. It takes no focus, so that the window's tab order stays.
class TitleButton : public QAbstractButton {
  public:
    TitleButton(QWidget* parent, Glyph glyph, const QString& name)
        : QAbstractButton(parent), glyph_(glyph) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setToolTip(name);
        setAccessibleName(name);
        setFixedSize(kButtonSide, kButtonSide);
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colors = palette();
        if (isDown() || underMouse()) {
            QColor shade = colors.color(QPalette::Button).darker(isDown() ? 130 : 112);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QPen pen(CaptionColor(this), 1.0);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // A 10-pixel glyph in the middle; lines on half pixels fill whole pixels at scales 1 and 2.
        const qreal left = 7.0;
        const qreal right = 17.0;
        if (glyph_ == Glyph::Minimize) {
            painter.drawLine(QPointF(left, 16.5), QPointF(right, 16.5));
        } else {
            painter.drawLine(QPointF(left, 7.0), QPointF(right, 17.0));
            painter.drawLine(QPointF(left, 17.0), QPointF(right, 7.0));
        }
    }

  private:
    Glyph glyph_;
};

}  // namespace

bool QtDrawsTitleBar(const QString& platformName, const QMargins& frame) {
    return platformName.startsWith(QLatin1String("wayland")) && !frame.isNull();
}

TitleBar::TitleBar(QWidget* topLevel, TitleButtons buttons) : QWidget(topLevel) {
    setObjectName(QStringLiteral("titleBar"));
    if (buttons == TitleButtons::MinimizeAndClose) {
        minimize_ = new TitleButton(this, Glyph::Minimize, QStringLiteral("最小化"));
        connect(minimize_, &QAbstractButton::clicked, this, [this] {
            window()->setWindowState(window()->windowState() | Qt::WindowMinimized);
        });
    }
    close_ = new TitleButton(this, Glyph::Close, QStringLiteral("閉じる"));
    // The window's close box: its close event goes to the form as the window manager's does.
    connect(close_, &QAbstractButton::clicked, this, [this] { window()->close(); });
    topLevel->installEventFilter(this);
    Place();
    show();
}

void TitleBar::Place() {
    setGeometry(0, 0, window()->width(), kHeight);
    int x = width() - kButtonGap - kButtonSide;
    const int y = (kHeight - kButtonSide) / 2;
    for (QAbstractButton* button : {close_, minimize_}) {
        if (!button) continue;
        button->move(x, y);
        x -= kButtonSide + kButtonGap;
    }
    raise();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            Place();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
            update();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& colors = palette();
    const bool active = window()->isActiveWindow();
    const QColor face = colors.color(QPalette::Window);
    painter.fillRect(rect(), active ? face.darker(106) : face);
    // A rule between the bar and the window's inside.
    painter.fillRect(0, height() - 1, width(), 1, colors.color(QPalette::Mid));

    int x = kTextGap;
    const QIcon icon = window()->windowIcon();
    if (!icon.isNull()) {
        icon.paint(&painter, QRect(x, (kHeight - kIconSide) / 2, kIconSide, kIconSide));
        x += kIconSide + kTextGap;
    }
    int right = width() - kTextGap;
    for (const QAbstractButton* button : {minimize_, close_}) {
        if (button) right = std::min(right, button->x() - kTextGap);
    }
    painter.setPen(CaptionColor(this));
    const QRect text(x, 0, std::max(0, right - x), height() - 1);
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
}

// Dragging the bar moves the window, as the compositor does it; other buttons do nothing.
void TitleBar::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

// A window that cannot be maximized has nothing for a double click to do.
void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

TitleBar* TitleBarOf(const QWidget* window) {
    return window->findChild<TitleBar*>(QStringLiteral("titleBar"), Qt::FindDirectChildrenOnly);
}

namespace {

void ShowWithTheRightBar(QWidget* window, TitleButtons buttons,
                         const std::function<void()>& attached) {
    TitleBars& bars = State().titleBars;
    const auto attach = [&] {
        // Qt keeps a frameless hint only without the title bar's hints.
        const QWindow* handle = window->windowHandle();
        QWindow* owner = handle ? handle->transientParent() : nullptr;
        window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) |
                               Qt::FramelessWindowHint);
        if (owner) {
            window->winId();
            window->windowHandle()->setTransientParent(owner);
        }
        new TitleBar(window, buttons);
        if (attached) attached();
    };
    if (bars == TitleBars::Own && !TitleBarOf(window)) attach();
    window->show();
    if (bars != TitleBars::Unknown) return;
    // Qt has made its decorations by now, and the window has drawn nothing yet: hidden at once,
    // it shows again without them and nobody sees the first.
    const QWindow* handle = window->windowHandle();
    const bool own =
        handle && QtDrawsTitleBar(QGuiApplication::platformName(), handle->frameMargins());
    bars = own ? TitleBars::Own : TitleBars::Platform;
    if (!own) return;
    window->hide();
    attach();
    window->show();
}

}  // namespace

void ShowFixedSizeWindow(QWidget* window, TitleButtons buttons,
                         const std::function<void()>& attached) {
    ShowWithTheRightBar(window, buttons, attached);
    // After the last show, whose hints Qt writes; a window with our bar has no frame to hint.
    if (!TitleBarOf(window)) {
        desktop::FixedSizeMotifHints(window, buttons == TitleButtons::MinimizeAndClose);
    }
}

OwnTitleBarsForTests::OwnTitleBarsForTests() : before_(State().titleBars) {
    State().titleBars = TitleBars::Own;
}

OwnTitleBarsForTests::~OwnTitleBarsForTests() { State().titleBars = before_; }

}  // namespace toolkit
