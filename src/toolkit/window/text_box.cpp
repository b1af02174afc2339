/*
 * A single-line text field over a QLineEdit: the constructor hands the styled edit to Control, and
 * the methods cast Widget() back to it, so the text lives only in Qt.
 */
#include <QLineEdit>

#include "host/internal/qt_text.h"
#include "toolkit/window/widgets.h"
#include "window/internal/qt_colors.h"

namespace toolkit {

namespace {
QLineEdit* MakeLineEdit(const TextBoxStyle& style) {
    auto* edit = new QLineEdit;
    edit->setFrame(style.border);
    // Stops the user's edits only; SetText still changes the text.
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
    // setText leaves the cursor at the end, which would scroll a text wider than the box to its
    // tail.
    edit->setCursorPosition(0);
}
std::string TextBox::Text() const { return FromQString(static_cast<QLineEdit*>(Widget())->text()); }
bool TextBox::ReadOnly() const { return static_cast<QLineEdit*>(Widget())->isReadOnly(); }
Color TextBox::BackColor() const { return backColor_; }

}  // namespace toolkit
