#include "toolkit/window/widgets.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <optional>
#include <vector>

#include "barrier.h"
#include "focus_mark.h"
#include "qt_colors.h"
#include "qt_text.h"

namespace toolkit {

namespace {

bool IsEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A push button as Windows has it: Enter presses the one with the focus (before any default
// button can take the key), and its mnemonic presses it at once, as a click does, where Qt's
// animated click would wait a tenth of a second first.
template <class Base>
class ButtonWidget : public Base {
  protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                if (IsEnter(static_cast<QKeyEvent*>(event))) {
                    event->accept();
                    return true;
                }
                break;
            case QEvent::KeyPress:
                if (auto* key = static_cast<QKeyEvent*>(event); IsEnter(key)) {
                    if (!key->isAutoRepeat()) this->click();
                    return true;
                }
                break;
            case QEvent::Shortcut:
                // Two buttons of one mnemonic: Qt moves the focus between them instead.
                if (!static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
                    this->setFocus(Qt::ShortcutFocusReason);
                    this->click();
                    return true;
                }
                break;
            default:
                break;
        }
        return Base::event(event);
    }
};

// The family the program installs with the Japanese glyphs (fonts-noto-cjk).
constexpr const char* kJapaneseFamily = "Noto Sans CJK JP";
constexpr int kPictureButtonBorder = 2;
// Captions of every height sit on one baseline: tall kanji, deep descenders, the low line.
constexpr const char* kCaptionReach = "\u00c1gjy_\u65e5";

struct FittedCaption {
    QFont font;
    QPointF origin;  // of the baseline
};

// The whole caption, never elided: at the button's size where it fits, else smaller until it
// does. A caption is ten characters and "..." at most, which fits at seven pixels or so; the
// floor of one point only makes sure the search ends.
FittedCaption FitCaption(const QString& caption, QFont font, const QRectF& area) {
    font.setFamilies({kJapaneseFamily});
    qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    const QString reach = QString::fromUtf8(kCaptionReach);
    for (;;) {
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        const QRectF ink = metrics.tightBoundingRect(caption) | metrics.tightBoundingRect(reach);
        const qreal width = std::max(metrics.horizontalAdvance(caption),
                                     metrics.tightBoundingRect(caption).width());
        if ((width <= area.width() && ink.height() <= area.height()) || points <= 1.0) {
            const qreal left = area.left() + (area.width() - width) / 2;
            const qreal baseline = area.top() + (area.height() - ink.height()) / 2 - ink.top();
            return {font, QPointF(std::floor(left), std::floor(baseline))};
        }
        points -= 0.25;
    }
}

// A graphical button: its picture at the top and its caption whole below it.
class PictureButtonWidget : public ButtonWidget<QToolButton> {
  public:
    Picture picture;
    QString caption;

    void SetCaption(const QString& text) {
        caption = text;
        fitted_.reset();
        // Kept for assistive tools; a file name's "&" makes no mnemonic.
        setText(WithoutAccessKeys(text));
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const bool focused = option.state & QStyle::State_HasFocus;
        option.state &= ~QStyle::State_HasFocus;
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        const QRect inner = rect().adjusted(kPictureButtonBorder, kPictureButtonBorder,
                                            -kPictureButtonBorder, -kPictureButtonBorder);
        QRect textArea = inner;
        if (!picture.IsEmpty()) {
            const QSize size(picture.Width(), picture.Height());
            painter.drawImage(
                QRect(QPoint(inner.left() + (inner.width() - size.width()) / 2, inner.top()), size),
                picture.Pixels());
            textArea.setTop(inner.top() + size.height());
        }
        if (!caption.isEmpty()) {
            if (!fitted_ || fittedArea_ != textArea || fittedFont_ != font()) {
                fitted_ = FitCaption(caption, font(), textArea);
                fittedArea_ = textArea;
                fittedFont_ = font();
            }
            painter.setFont(fitted_->font);
            painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                           QPalette::ButtonText));
            painter.drawText(fitted_->origin, caption);
        }
        if (focused) DrawFocusMark(painter, this, inner.adjusted(1, 1, -1, -1));
    }

  private:
    std::optional<FittedCaption> fitted_;
    QRect fittedArea_;
    QFont fittedFont_;
};

QAbstractButton* MakeButton(bool graphical) {
    QAbstractButton* button = graphical ? static_cast<QAbstractButton*>(new PictureButtonWidget)
                                        : new ButtonWidget<QPushButton>;
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void SetBackground(QWidget* widget, Color color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    palette.setColor(QPalette::Base, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
}  // namespace

struct CommandButton::Impl {
    QAbstractButton* button = nullptr;
    PictureButtonWidget* graphical = nullptr;
    std::string caption;
    Picture picture;
};

CommandButton::CommandButton(Container& parent, const Twips& place, const std::string& caption,
                             bool graphical)
    : Control(parent, MakeButton(graphical), place), impl_(std::make_unique<Impl>()) {
    impl_->button = static_cast<QAbstractButton*>(Widget());
    impl_->graphical = dynamic_cast<PictureButtonWidget*>(impl_->button);
    SetCaption(caption);
    QObject::connect(impl_->button, &QAbstractButton::clicked, [this] {
        CallHandler([this] {
            if (OnClick) OnClick();
        });
    });
}

CommandButton::~CommandButton() = default;

void CommandButton::SetCaption(const std::string& caption) {
    impl_->caption = caption;
    if (impl_->graphical) {
        // A picture button's caption is a file name (the thumbnails).
        impl_->graphical->SetCaption(ToShownName(caption));
    } else {
        impl_->button->setText(ToQString(caption));
    }
}
std::string CommandButton::Caption() const { return impl_->caption; }

void CommandButton::SetPicture(const Picture& picture) {
    impl_->picture = picture;
    if (impl_->graphical) {
        impl_->graphical->picture = picture;
        impl_->graphical->update();
        return;
    }
    if (picture.IsEmpty()) {
        impl_->button->setIcon(QIcon());
        return;
    }
    impl_->button->setIcon(QIcon(QPixmap::fromImage(picture.Pixels())));
    impl_->button->setIconSize(QSize(picture.Width(), picture.Height()));
}
Picture CommandButton::GetPicture() const { return impl_->picture; }

void CommandButton::Press() {
    if (impl_->button->isEnabled() && impl_->button->isVisible()) impl_->button->click();
}

namespace {

// A scroll bar as Windows has it: it takes the focus (the arrow, page, Home and End keys move
// it, marked on the thumb), and a notch of the wheel is one small change, not three.
class ScrollBarWidget : public QScrollBar {
  public:
    ScrollBarWidget() : QScrollBar(Qt::Vertical) { setFocusPolicy(Qt::StrongFocus); }

    void Wheel(QWheelEvent* event) {
        // Fine-grained wheels send parts of a notch; they add up to whole ones, until the wheel
        // turns the other way.
        event->accept();
        const int delta = event->angleDelta().y();
        if (delta == 0) return;
        if ((delta > 0) != (wheel_ > 0)) wheel_ = 0;
        wheel_ += delta;
        const int notches = wheel_ / QWheelEvent::DefaultDeltasPerStep;
        wheel_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) setValue(value() - notches * singleStep());
    }

  protected:
    void wheelEvent(QWheelEvent* event) override { Wheel(event); }
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        if (!hasFocus()) return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, this);
        QPainter painter(this);
        DrawFocusMark(painter, this, thumb.adjusted(2, 2, -2, -2));
    }

  private:
    int wheel_ = 0;
};

// Hands the wheel over an area to the scroll bar that moves it.
class WheelForward : public QObject {
  public:
    explicit WheelForward(ScrollBarWidget* bar) : bar_(bar) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !bar_->isEnabled()) return false;
        bar_->Wheel(static_cast<QWheelEvent*>(event));
        return true;
    }

  private:
    ScrollBarWidget* bar_;
};

}  // namespace

struct VScrollBar::Impl {
    ScrollBarWidget* bar = nullptr;
    int reported = 0;  // the value the program last saw, to raise Change only on a real change
    std::vector<std::unique_ptr<WheelForward>> wheels;

    void Settle(VScrollBar& owner) {
        if (bar->value() == reported) return;
        reported = bar->value();
        if (owner.OnChange) owner.OnChange();
    }
};

VScrollBar::VScrollBar(Container& parent, const Twips& place)
    : Control(parent, new ScrollBarWidget, place), impl_(std::make_unique<Impl>()) {
    impl_->bar = static_cast<ScrollBarWidget*>(Widget());
    impl_->bar->setRange(0, 0);
    // Without tracking, a drag reports its moves as Scroll and its end as one Change.
    impl_->bar->setTracking(false);
    QObject::connect(impl_->bar, &QScrollBar::valueChanged,
                     [this] { CallHandler([this] { impl_->Settle(*this); }); });
    QObject::connect(impl_->bar, &QScrollBar::sliderMoved, [this] {
        CallHandler([this] {
            if (OnScroll) OnScroll();
        });
    });
}

VScrollBar::~VScrollBar() = default;

int VScrollBar::Value() const {
    // While the thumb is dragged the value is where the thumb stands.
    return impl_->bar->isSliderDown() ? impl_->bar->sliderPosition() : impl_->bar->value();
}
void VScrollBar::SetValue(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setValue(value);
    }
    impl_->Settle(*this);
}
int VScrollBar::Min() const { return impl_->bar->minimum(); }
int VScrollBar::Max() const { return impl_->bar->maximum(); }
void VScrollBar::SetMin(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setMinimum(value);
    }
    impl_->Settle(*this);
}
void VScrollBar::SetMax(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setMaximum(value);
    }
    impl_->Settle(*this);
}
void VScrollBar::TakeWheelOver(Control& area) {
    impl_->wheels.push_back(std::make_unique<WheelForward>(impl_->bar));
    // On each control in it too: one that took the wheel itself would keep it from the area.
    QWidget* widget = area.Widget();
    widget->installEventFilter(impl_->wheels.back().get());
    for (QWidget* inside : widget->findChildren<QWidget*>()) {
        inside->installEventFilter(impl_->wheels.back().get());
    }
}
void VScrollBar::SetSmallChange(int step) { impl_->bar->setSingleStep(step); }
void VScrollBar::SetLargeChange(int step) { impl_->bar->setPageStep(step); }

namespace {
QLabel* MakeLabel(const std::string& caption, const LabelStyle& style) {
    auto* label = new QLabel(ToQString(caption));
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignTop;
    if (style.alignment == Alignment::Right) align = Qt::AlignRight | Qt::AlignVCenter;
    if (style.alignment == Alignment::Center) align = Qt::AlignHCenter | Qt::AlignTop;
    if (style.alignment == Alignment::Left) align |= Qt::AlignLeft;
    label->setAlignment(align);
    if (style.border) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    SetBackground(label, style.backColor);
    return label;
}
}  // namespace

Label::Label(Container& parent, const Twips& place, const std::string& caption,
             const LabelStyle& style)
    : Control(parent, MakeLabel(caption, style), place), backColor_(style.backColor) {}

void Label::SetCaption(const std::string& caption) {
    static_cast<QLabel*>(Widget())->setText(ToQString(caption));
}
std::string Label::Caption() const { return FromQString(static_cast<QLabel*>(Widget())->text()); }
Color Label::BackColor() const { return backColor_; }

namespace {
QLineEdit* MakeLineEdit(const TextBoxStyle& style) {
    auto* edit = new QLineEdit;
    edit->setFrame(style.border);
    edit->setReadOnly(style.readOnly);
    SetBackground(edit, style.backColor);
    return edit;
}
}  // namespace

TextBox::TextBox(Container& parent, const Twips& place, const TextBoxStyle& style)
    : Control(parent, MakeLineEdit(style), place), backColor_(style.backColor) {}

void TextBox::SetText(const std::string& text) {
    auto* edit = static_cast<QLineEdit*>(Widget());
    edit->setText(ToQString(text));
    edit->setCursorPosition(0);
}
std::string TextBox::Text() const { return FromQString(static_cast<QLineEdit*>(Widget())->text()); }
bool TextBox::ReadOnly() const { return static_cast<QLineEdit*>(Widget())->isReadOnly(); }
Color TextBox::BackColor() const { return backColor_; }

namespace {
QFrame* MakeFrame(FrameStyle style) {
    auto* frame = new QFrame;
    if (style == FrameStyle::HorizontalRule) {
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
    } else {
        frame->setFrameShape(QFrame::NoFrame);
    }
    return frame;
}
}  // namespace

Frame::Frame(Container& parent, const Twips& place, FrameStyle style)
    : Control(parent, MakeFrame(style), place) {}

QWidget* Frame::ContainerWidget() const { return Widget(); }

}  // namespace toolkit
