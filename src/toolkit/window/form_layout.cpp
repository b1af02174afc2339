// A form's inner area and the menu bar above it.

#include <qdrawutil.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include "window/internal/form_impl.h"
#include "window/internal/title_bar.h"

namespace toolkit {

int Form::Impl::MenuHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }

int Form::Impl::TitleHeight() const { return TitleBarOf(window.get()) ? TitleBar::kHeight : 0; }

void Form::Impl::Arrange() {
    const int menu = MenuHeight();
    if (FullScreen()) {
        // The window takes whatever the screen gives it.
        const QSize size = window->size();
        if (menuBar) menuBar->setGeometry(0, 0, size.width(), menu);
        client->setGeometry(0, menu, size.width(), size.height() - menu);
        return;
    }
    // A title bar of the program's own makes the window taller; what is below it stays.
    const int title = TitleHeight();
    if (menuBar) menuBar->setGeometry(0, title, innerWidth, menu);
    client->setGeometry(0, title + menu, innerWidth, innerHeight);
    window->setFixedSize(innerWidth, title + menu + innerHeight);
}

namespace {

// The menu bar and its menus as Windows has them: Alt pressed and released alone selects the
// bar, whatever the style says, and shows the chosen title raised; a separator is an etched line.
class MenuStyle : public QProxyStyle {
  public:
    static constexpr int kSeparatorHeight = 9;  // half a menu line, the etched line in its middle

    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator) {
            return {QProxyStyle::sizeFromContents(type, option, size, widget).width(),
                    kSeparatorHeight};
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item &&
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            const QRect& r = option->rect;
            const int y = r.center().y();
            painter->save();
            painter->setPen(option->palette.color(QPalette::Dark));
            painter->drawLine(r.left() + 1, y, r.right() - 1, y);
            painter->setPen(option->palette.color(QPalette::Light));
            painter->drawLine(r.left() + 1, y + 1, r.right() - 1, y + 1);
            painter->restore();
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        // Selected by the keyboard with its menu not open.
        if (element == CE_MenuBarItem && item && (option->state & State_Selected) &&
            !(option->state & State_Sunken)) {
            qDrawShadePanel(painter, option->rect.adjusted(0, 1, 0, -1), option->palette, false, 1);
        }
    }
};

// F10 selects the menu bar as Alt alone does: the bar hears an Alt pressed and released.
void SelectMenuBar(QMenuBar* bar) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* to = focus && focus->window() == bar->window() ? focus : bar->window();
    // Ignored, as Qt sends an override, so that it goes up to the window where the bar hears it.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    override.ignore();
    QCoreApplication::sendEvent(to, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &release);
}

}  // namespace

QMenuBar* Form::MenuBar() {
    if (!impl_->menuBar) {
        impl_->menuBar = new QMenuBar(impl_->window.get());
        impl_->menuBar->setNativeMenuBar(false);
        auto* style = new MenuStyle(QApplication::style()->name());
        style->setParent(impl_->menuBar);
        impl_->menuBar->setStyle(style);
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), impl_->window.get());
        QObject::connect(f10, &QShortcut::activated,
                         [bar = impl_->menuBar] { SelectMenuBar(bar); });
        impl_->menuBar->show();
        impl_->Arrange();
    }
    return impl_->menuBar;
}

}  // namespace toolkit
