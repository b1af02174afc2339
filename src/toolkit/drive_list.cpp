/*
 * Keeps a current drive letter and a combo box that displays it in step. The user's pick and a
 * caller's change go through the same setter, which updates the letter, then the box, then
 * notifies.
 */
#include <QComboBox>

#include "toolkit/drives.h"
#include "toolkit/lists.h"
#include "toolkit/paths.h"
#include "toolkit/qt_text.h"

namespace toolkit {

struct DriveList::Impl {
    QComboBox* combo = nullptr;
    char letter = 'C';

    void ShowLetter() {
        const int index = combo->findData(QChar(letter));
        // Keeps this update from emitting the box's signals. A letter that is not in the list
        // gives index -1, which leaves nothing selected.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }
};

namespace {
QComboBox* MakeCombo() {
    auto* combo = new QComboBox;
    for (char letter : Drives().Letters()) {
        const auto root = Drives().Root(letter);
        const QString label = QString("%1: [%2]").arg(QChar(letter)).arg(ToQString(root->string()));
        combo->addItem(label, QChar(letter));
    }
    return combo;
}
}  // namespace

DriveList::DriveList(Container& parent, const Twips& place)
    : Control(parent, MakeCombo(), place), impl_(std::make_unique<Impl>()) {
    impl_->combo = static_cast<QComboBox*>(Widget());
    const auto start = paths::Parse(Drives().StartFolder());
    impl_->letter = start.letter ? start.letter : 'C';
    impl_->ShowLetter();
    // This signal comes from the user's choice alone, not from setCurrentIndex.
    QObject::connect(impl_->combo, &QComboBox::activated, [this](int index) {
        const QChar chosen = impl_->combo->itemData(index).toChar();
        SetDrive(QString(chosen).toStdString());
    });
}

DriveList::~DriveList() = default;

std::string DriveList::Drive() const { return std::string(1, impl_->letter) + ":"; }

void DriveList::SetDrive(const std::string& text) {
    // A bare "D" becomes "D:" so that it parses as a drive.
    const auto parsed = paths::Parse(text.size() == 1 ? text + ":" : text);
    if (!parsed.letter) return;
    const bool changed = parsed.letter != impl_->letter;
    impl_->letter = parsed.letter;
    impl_->ShowLetter();
    // Called last, so a handler that asks for Drive() gets the new letter.
    if (changed && OnChange) OnChange();
}

}  // namespace toolkit
