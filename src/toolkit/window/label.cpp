/*
 * Puts a caption on a form as a QLabel set up once from its style. The finished widget goes to the
 * Control base, and later caption reads and writes reach it through Widget(), so the caption has
 * no second copy here.
 */
#include <QFrame>
#include <QLabel>

#include "host/internal/qt_text.h"
#include "toolkit/window/widgets.h"
#include "window/internal/qt_colors.h"

namespace toolkit {

namespace {
QLabel* MakeLabel(const std::string& caption, const LabelStyle& style) {
    auto* label = new QLabel(ToQString(caption));
    // Without this Qt guesses the format, and a caption holding something like "<b>" would lose
    // its tags.
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignTop;
    // Right replaces the top default with vertical centring, while Left and Center stay at the
    // top.
    if (style.alignment == Alignment::Right) align = Qt::AlignRight | Qt::AlignVCenter;
    if (style.alignment == Alignment::Center) align = Qt::AlignHCenter | Qt::AlignTop;
    if (style.alignment == Alignment::Left) align |= Qt::AlignLeft;
    label->setAlignment(align);
    // A fixed single border is the sunken 3-D edge of Windows, two pixels deep.
    if (style.border) label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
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

}  // namespace toolkit
