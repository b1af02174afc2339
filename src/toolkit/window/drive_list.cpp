#include <QComboBox>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "barrier.h"
#include "paths.h"
#include "qt_text.h"
#include "toolkit/host/drives.h"
#include "toolkit/window/lists.h"

namespace toolkit {

namespace {

QString DriveText(char letter) {
    std::string label = Drives().Label(letter);
    if (label.empty()) {
        const auto root = Drives().Root(letter);
        label = root ? root->string() : std::string();
    }
    QString text = QString("%1:").arg(QChar(letter));
    if (!label.empty()) text += " [" + ToQString(label) + "]";
    return text;
}

// Reads the drives each time it opens, so that a medium plugged in since shows up.
class DriveCombo : public QComboBox {
  public:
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
    impl_->Fill();
    if (changed && OnChange) OnChange();
}

}  // namespace toolkit
