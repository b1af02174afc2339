#include <QComboBox>
#include <QProxyStyle>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "host/internal/paths.h"
#include "host/internal/qt_text.h"
#include "toolkit/host/drives.h"
#include "toolkit/window/lists.h"
#include "window/internal/barrier.h"

namespace toolkit {

namespace {

// A volume that did not answer has no label to show: it shows where it is mounted.
QString DriveText(char letter) {
    std::string label = Drives().Label(letter);
    if (label.empty()) {
        const auto point = Drives().MountPoint(letter);
        label = point ? point->string() : std::string();
    }
    QString text = QString("%1:").arg(QChar(letter));
    if (!label.empty()) text += " [" + ToQString(label) + "]";
    return text;
}

// The list drops down below the box, as a drive list does on Windows, where a style that
// places the current item over the box would open it over the menu bar.
class DropDownStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Reads the drives each time it opens, so that a medium plugged in since shows up.
class DriveCombo : public QComboBox {
  public:
    DriveCombo() {
        // A combo box takes the focus from the wheel before its wheelEvent can ask whether it
        // had it; the drive list takes it from clicks and Tab only.
        setFocusPolicy(Qt::StrongFocus);
        auto* style = new DropDownStyle;
        style->setParent(this);
        setStyle(style);
    }
    std::function<void()> beforePopup;

  protected:
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
    // The wheel over a closed drive list that has not the focus leaves the drive alone, as on
    // Windows: a turn meant for the window beside it would empty the grid.
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus()) {
            QComboBox::wheelEvent(event);
        } else {
            event->ignore();
        }
    }
};

}  // namespace

struct DriveList::Impl {
    DriveCombo* combo = nullptr;
    char letter = 'C';

    // The drive shown stays listed even when its volume has gone, so that the box never goes
    // blank; choosing it again says that the device is not ready.
    void Fill() {
        const QSignalBlocker block(combo);
        combo->clear();
        std::vector<char> letters = Drives().Letters();
        if (std::find(letters.begin(), letters.end(), letter) == letters.end()) {
            letters.insert(std::upper_bound(letters.begin(), letters.end(), letter), letter);
        }
        for (char each : letters) combo->addItem(DriveText(each), QChar(each));
        ShowLetter();
    }

    void ShowLetter() {
        const int index = combo->findData(QChar(letter));
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }
};

DriveList::DriveList(Container& parent, const Twips& place)
    : Control(parent, new DriveCombo, place), impl_(std::make_unique<Impl>()) {
    impl_->combo = static_cast<DriveCombo*>(Widget());
    const auto start = paths::Parse(Drives().StartFolder());
    impl_->letter = start.letter ? start.letter : 'C';
    impl_->Fill();
    impl_->combo->beforePopup = [impl = impl_.get()] {
        CallHandler([impl] {
            RereadDrives();
            impl->Fill();
        });
    };
    QObject::connect(impl_->combo, &QComboBox::activated, [this](int index) {
        CallHandler([this, index] {
            const QChar chosen = impl_->combo->itemData(index).toChar();
            SetDrive(QString(chosen).toStdString());
        });
    });
}

DriveList::~DriveList() = default;

std::string DriveList::Drive() const { return std::string(1, impl_->letter) + ":"; }

void DriveList::SetDrive(const std::string& text) {
    const auto parsed = paths::Parse(text.size() == 1 ? text + ":" : text);
    if (!parsed.letter) return;
    const bool changed = parsed.letter != impl_->letter;
    impl_->letter = parsed.letter;
    // A share may have stopped answering since the list was read: the drive change must learn
    // that from the table, not by waiting on the share.
    if (changed) RereadDrives();
    impl_->Fill();
    if (changed && OnChange) OnChange();
}

}  // namespace toolkit
