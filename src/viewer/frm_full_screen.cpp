#include "viewer/frm_full_screen.h"

#include "module/module.h"
#include "toolkit/host/error.h"
#include "toolkit/window/application.h"

namespace viewer {

namespace {
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr const char* kCannotShow = "この画像は表示できません。";

toolkit::FormStyle FullScreenStyle() {
    toolkit::FormStyle style;
    style.caption = "Form2";
    style.border = toolkit::BorderStyle::None;
    style.innerWidthTwips = 4680;
    style.innerHeightTwips = 3195;
    style.backColor = toolkit::colors::kBlack;
    style.showInTaskbar = false;
    style.windowState = toolkit::WindowState::Maximized;
    return style;
}

toolkit::PictureBoxStyle ImageBox() {
    toolkit::PictureBoxStyle style;
    style.border = false;
    // CentrePicture relies on the box taking the size of its picture.
    style.autoSize = true;
    style.backColor = toolkit::colors::kBlack;
    // File_Click gives the box the focus, so that its key handlers receive the arrow keys.
    style.focusable = true;
    return style;
}
}  // namespace

frmFullScreen::frmFullScreen()
    : toolkit::Form(FullScreenStyle()),
      Picture1(*this, toolkit::Twips{0, 0, 720, 675}, ImageBox()) {}

void frmFullScreen::File_Click() {
    if (!file_) return;
    toolkit::SetScreenMousePointer(toolkit::MousePointer::Hourglass);
    const std::string name = file_->List(file_->ListIndex());
    const std::string path = app::JoinFolder(file_->Path()) + name;
    // A screen reader tells the file shown, and reads the new name at each step.
    std::string shown = name;
    try {
        // Only the part of a large picture that the screen shows is decoded.
        Picture1.SetPicture(pictures_.Load(path, InnerWidth(), InnerHeight()));
    } catch (const toolkit::MediumGone& error) {
        // The rest of the folder went with it: said once, as a drive that cannot be entered
        // is, and the viewer closes instead of stepping on from file to file.
        toolkit::SetScreenMousePointer(toolkit::MousePointer::Default);
        Picture1.SetPicture(toolkit::Picture());
        pictures_.Clear();
        Hide();
        toolkit::MsgBox("エラー\r\n" + error.Description(), toolkit::MessageIcon::Critical);
        return;
    } catch (const toolkit::Error&) {
        // Damaged, removed since it was listed, or too large: say so in place of the picture,
        // so that the arrow keys can step on past it.
        Picture1.SetPicture(toolkit::TextPicture(kCannotShow, name));
        shown = name + " " + kCannotShow;
    }
    SetAccessibleName(shown);
    Picture1.SetAccessibleName(shown);
    CentrePicture();
    toolkit::SetScreenMousePointer(toolkit::MousePointer::Default);
    Show(toolkit::Modality::Modeless);
    Picture1.SetFocus();
    FetchNeighbours();
}

// Relies on File_Click having checked file_.
void frmFullScreen::FetchNeighbours() {
    const int index = file_->ListIndex();
    const std::string folder = app::JoinFolder(file_->Path());
    std::vector<std::string> paths;
    // At index 5 after a step left, this lists 4 and then 6; at either end of the list one
    // neighbour drops out.
    for (const int step : {direction_, -direction_}) {
        const int neighbour = index + step;
        if (neighbour >= 0 && neighbour < file_->ListCount()) {
            paths.push_back(folder + file_->List(neighbour));
        }
    }
    pictures_.FetchAhead(paths, InnerWidth(), InnerHeight());
}

void frmFullScreen::CentrePicture() {
    // A picture 3000 wide in a window 1920 wide gets a left edge of -540.
    Picture1.Move((InnerWidth() - Picture1.InnerWidth()) / 2.0,
                  (InnerHeight() - Picture1.InnerHeight()) / 2.0);
}

void frmFullScreen::Form_Click() {
    Picture1.SetPicture(toolkit::Picture());
    pictures_.Clear();
    Hide();
    toolkit::DoEvents();
}

void frmFullScreen::Picture1_KeyUp(int keyCode, int /*shift*/) {
    if (!file_) return;
    const int index = file_->ListIndex();
    if (keyCode == kKeyRight) {
        // With nothing selected (-1), Right selects the first file, if there is one, and Left
        // beeps.
        if (index + 1 < file_->ListCount()) {
            // Set before the selection moves, because the File_Click that follows reads it in
            // FetchNeighbours.
            direction_ = 1;
            file_->SetListIndex(index + 1);
        } else {
            toolkit::Beep();
        }
    } else if (keyCode == kKeyLeft) {
        if (index - 1 >= 0) {
            direction_ = -1;
            file_->SetListIndex(index - 1);
        } else {
            toolkit::Beep();
        }
    }
}

}  // namespace viewer
