/*
 * Wraps Qt widgets as the toolkit's controls. Each constructor builds its widget with a helper and
 * passes it to Control, and later methods cast Widget() back to that type. Text crosses as UTF-8
 * in both directions. User actions reach the program through the OnClick, OnChange and OnScroll
 * callbacks, which are tested for being set at the moment they fire.
 */
#include "toolkit/widgets.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "toolkit/qt_colors.h"
#include "toolkit/qt_text.h"

namespace toolkit {

namespace {
// The graphical kind is a QToolButton because QPushButton has no style that puts the text under
// the icon.
QAbstractButton* MakeButton(bool graphical) {
    if (!graphical) return new QPushButton;
    auto* button = new QToolButton;
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

void SetBackground(QWidget* widget, Color color) {
    QPalette palette = widget->palette();
    // A label paints its background from Window and a line edit from Base, so setting both serves
    // either widget.
    palette.setColor(QPalette::Window, ToQColor(color));
    palette.setColor(QPalette::Base, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
}  // namespace

struct CommandButton::Impl {
    QAbstractButton* button = nullptr;
    // Kept beside the icon so that GetPicture returns a picture sharing the same decoded image,
    // for which SameAs holds.
    Picture picture;
};

CommandButton::CommandButton(Container& parent, const Twips& place, const std::string& caption,
                             bool graphical)
    : Control(parent, MakeButton(graphical), place), impl_(std::make_unique<Impl>()) {
    impl_->button = static_cast<QAbstractButton*>(Widget());
    impl_->button->setText(ToQString(caption));
    QObject::connect(impl_->button, &QAbstractButton::clicked, [this] {
        if (OnClick) OnClick();
    });
}

CommandButton::~CommandButton() = default;

void CommandButton::SetCaption(const std::string& caption) {
    impl_->button->setText(ToQString(caption));
}
std::string CommandButton::Caption() const { return FromQString(impl_->button->text()); }

void CommandButton::SetPicture(const Picture& picture) {
    impl_->picture = picture;
    if (picture.IsEmpty()) {
        impl_->button->setIcon(QIcon());
        return;
    }
    impl_->button->setIcon(QIcon(QPixmap::fromImage(picture.Pixels())));
    // The natural size, which can differ from the size of the pixels held.
    impl_->button->setIconSize(QSize(picture.Width(), picture.Height()));
}
Picture CommandButton::GetPicture() const { return impl_->picture; }

void CommandButton::Press() {
    // click() itself ignores a disabled button but not a hidden one, hence the visibility test.
    if (impl_->button->isEnabled() && impl_->button->isVisible()) impl_->button->click();
}

struct VScrollBar::Impl {
    QScrollBar* bar = nullptr;
    int reported = 0;  // the value the program last saw, to raise Change only on a real change

    // The one place that raises OnChange, for user moves and program calls alike. The value is
    // recorded before the callback runs, so a handler that sets the same value again ends here
    // instead of recursing.
    void Settle(VScrollBar& owner) {
        if (bar->value() == reported) return;
        reported = bar->value();
        if (owner.OnChange) owner.OnChange();
    }
};

VScrollBar::VScrollBar(Container& parent, const Twips& place)
    : Control(parent, new QScrollBar(Qt::Vertical), place), impl_(std::make_unique<Impl>()) {
    impl_->bar = static_cast<QScrollBar*>(Widget());
    // Starts the value at 0, matching the initial reported value, before any signal is connected.
    impl_->bar->setRange(0, 0);
    // Without tracking, a drag reports its moves as Scroll and its end as one Change.
    impl_->bar->setTracking(false);
    QObject::connect(impl_->bar, &QScrollBar::valueChanged, [this] { impl_->Settle(*this); });
    QObject::connect(impl_->bar, &QScrollBar::sliderMoved, [this] {
        if (OnScroll) OnScroll();
    });
}

VScrollBar::~VScrollBar() = default;

int VScrollBar::Value() const {
    // While the thumb is dragged the value is where the thumb stands.
    return impl_->bar->isSliderDown() ? impl_->bar->sliderPosition() : impl_->bar->value();
}
// Qt clamps the value: with a range of 0 to 10, setting 50 gives 10, and OnChange runs only if 10
// was not already reported. The blocker's scope closes before Settle, so the handler runs with the
// bar's signals working again.
void VScrollBar::SetValue(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setValue(value);
    }
    impl_->Settle(*this);
}
int VScrollBar::Min() const { return impl_->bar->minimum(); }
int VScrollBar::Max() const { return impl_->bar->maximum(); }
// Raising the minimum can push the value up: from value 2, a minimum of 5 gives 5 and one
// OnChange. A minimum above the maximum lifts the maximum with it.
void VScrollBar::SetMin(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setMinimum(value);
    }
    impl_->Settle(*this);
}
// Lowering the maximum can pull the value down: from value 8, a maximum of 5 gives 5 and one
// OnChange. A maximum below the minimum lowers the minimum too.
void VScrollBar::SetMax(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setMaximum(value);
    }
    impl_->Settle(*this);
}
void VScrollBar::SetSmallChange(int step) { impl_->bar->setSingleStep(step); }
void VScrollBar::SetLargeChange(int step) { impl_->bar->setPageStep(step); }

namespace {
QLabel* MakeLabel(const std::string& caption, const LabelStyle& style) {
    auto* label = new QLabel(ToQString(caption));
    // Without this QLabel guesses the format, and a caption holding tags could show as rich text.
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignTop;
    // Right-aligned captions are centred vertically; the other two alignments stay at the top.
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
    // setText leaves the cursor at the end, which would scroll a long text to its tail; this shows
    // its start.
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

// Children go straight into the frame's own widget, with no inner one between.
QWidget* Frame::ContainerWidget() const { return Widget(); }

}  // namespace toolkit
