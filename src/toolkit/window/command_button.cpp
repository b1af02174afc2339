/*
 * Puts one button interface over two Qt widgets, a plain push button or a picture button. The
 * constructor makes one of them, and the caption and picture setters then branch on which it is.
 * The user's click and Press() both end in Qt's clicked signal, which runs OnClick inside
 * CallHandler.
 */
#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "host/internal/qt_text.h"
#include "toolkit/window/widgets.h"
#include "window/internal/barrier.h"
#include "window/internal/button_widget.h"

namespace toolkit {

namespace {
QAbstractButton* MakeButton(bool graphical) {
    QAbstractButton* button = graphical ? static_cast<QAbstractButton*>(new PictureButtonWidget)
                                        : new ButtonWidget<QPushButton>;
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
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
    // Null for a plain button; set before SetCaption, which chooses its path by it.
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
    // Kept as given, so that Caption() returns the caller's text and not the form shown.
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
    // Qt scales a larger icon down to the button's icon size: a picture of 64 by 48 shows whole
    // only with that size set to 64 by 48.
    impl_->button->setIconSize(QSize(picture.Width(), picture.Height()));
}
Picture CommandButton::GetPicture() const { return impl_->picture; }

// Does nothing on a button whose form is not shown, since isVisible() needs the ancestors shown
// too; click() by itself checks only that the button is enabled.
void CommandButton::Press() {
    if (impl_->button->isEnabled() && impl_->button->isVisible()) impl_->button->click();
}

}  // namespace toolkit
