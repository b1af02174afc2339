/*
 * Builds the main window and carries the user's browsing from list to list. The constructor lays
 * out the controls; Form_Load sets their starting state and enters the first drive. From there
 * control runs down a chain: a new drive sets the folder list's path, a new folder fills the file
 * list and empties the grid. The last good drive and the last button's index sit in the shared
 * Module, so Form_Load sets both before it calls either handler.
 */
#include "main/frm_main.h"

#include <string>

#include "toolkit/host/error.h"
#include "toolkit/picture/formats.h"
#include "toolkit/picture/resources.h"
#include "toolkit/window/application.h"

namespace main_window {

using toolkit::Twips;

namespace {
// For Picture3 and Picture2, which the constructor hides: a thumbnail run draws in them and stores
// Picture3's image in the image list.
toolkit::PictureBoxStyle HiddenCanvas() {
    toolkit::PictureBoxStyle style;
    style.autoSize = true;
    return style;
}

toolkit::PictureBoxStyle ProgressBox() {
    toolkit::PictureBoxStyle style;
    style.foreColor = toolkit::colors::kBlue;
    style.focusable = true;
    style.progress = true;
    return style;
}

// Tab stops, as picture boxes are on Windows: the grid's container and the progress box.
toolkit::PictureBoxStyle GridContainer() {
    toolkit::PictureBoxStyle style;
    style.focusable = true;
    return style;
}

toolkit::LabelStyle CountLabel() {
    toolkit::LabelStyle style;
    style.alignment = toolkit::Alignment::Right;
    style.border = true;
    style.backColor = toolkit::colors::kWindowBackground;
    return style;
}
}  // namespace

frmMain::frmMain(app::Module& module)
    : toolkit::Form({toolkit::App::Title(), toolkit::BorderStyle::FixedSingle, 5535, 4455}),
      Frame1(*this, Twips{0, -240, 2175, 4335}),
      Drive(Frame1, Twips{120, 240, 1935, 300}),
      Dir(Frame1, Twips{120, 600, 1935, 1560}),
      File(Frame1, Twips{120, 2160, 1935, 2070}),
      Picture1(*this, Twips{2160, 0, 2950, 4030}, GridContainer()),
      Picture3(Picture1, Twips{0, 0, 1110, 1110}, HiddenCanvas()),
      Picture2(Picture1, Twips{1440, 0, 450, 450}, HiddenCanvas()),
      VScroll1(*this, Twips{5160, 0, 255, 3975}),
      Picture4(*this, Twips{120, 4080, 2535, 255}, ProgressBox()),
      Label1(*this, Twips{4800, 4080, 615, 255}, "0", CountLabel()),
      cmdShow(*this, Twips{3720, 4080, 975, 255}, "表示(&V)"),
      cmdCancel(*this, Twips{2640, 4080, 975, 255}, "中止(&S)"),
      mnuBookMark(*this, "お気に入り(&X)"),
      mnuBookMark_Add(mnuBookMark, "このフォルダのパスを登録(&A)"),
      mnuBookMark_Del(mnuBookMark, "フォルダのパスを削除(&D)..."),
      mnuBookMark_1(mnuBookMark, "-"),
      mnuBookMark_Fold(mnuBookMark, ""),
      mnuHelp(*this, "ヘルプ(&H)"),
      mnuHelp_About(mnuHelp, "バージョン情報(&A)"),
      module_(module) {
    SetIcon(toolkit::ResourcePicture("orvindel-icon.png"));
    File.SetPattern(toolkit::PicturePattern());
    Picture3.SetVisible(false);
    Picture2.SetVisible(false);
    Picture4.SetToolTip("プロセスバー");
    // Names for a screen reader, where the window shows no caption beside the control.
    Drive.SetAccessibleName("ドライブ");
    Dir.SetAccessibleName("フォルダ");
    File.SetAccessibleName("ファイル");
    Picture1.SetAccessibleName("サムネイル");
    VScroll1.SetAccessibleName("サムネイルのスクロール");
    Picture4.SetAccessibleName("プロセスバー");
    Label1.SetToolTip("フォルダ内の表示できる画像ファイル数");
    // Off until a finished run has more thumbnails than buttons and sets the range: 20 of them
    // give a maximum of (20 - 5) / 2 = 7.
    VScroll1.SetEnabled(false);
    VScroll1.SetMin(0);
    VScroll1.SetMax(0);
    VScroll1.SetSmallChange(1);
    VScroll1.SetLargeChange(5);
    mnuBookMark_Del.SetEnabled(false);
    mnuBookMark_Fold[0].SetVisible(false);
    // Two columns by three rows, filled left to right: button 3 lands in column 1, row 1, at 1440,
    // 1320. Each button is 15 twips larger than its step, so neighbours share an edge. The tab
    // order below needs all six to exist.
    for (int i = 0; i < 6; ++i) {
        command1_.push_back(std::make_unique<toolkit::CommandButton>(
            Picture1, Twips{(i % 2) * 1440, (i / 2) * 1320, 1455, 1335}, "", true));
    }
    toolkit::SetTabOrder({&Frame1, &Drive, &Dir, &File, &Picture1, command1_[0].get(), &VScroll1,
                          command1_[1].get(), command1_[2].get(), command1_[3].get(),
                          command1_[4].get(), command1_[5].get(), &Picture2, &Picture3, &Picture4,
                          &Label1, &cmdShow, &cmdCancel});
    VScroll1.TakeWheelOver(Picture1);
}

frmMain::~frmMain() = default;

void frmMain::Form_Load(toolkit::Form& about, toolkit::Form& fullScreen) {
    about.Hide();
    fullScreen.Hide();
    // The index of the last button, not the count; the loops here and in Dir_Change run up to and
    // including it.
    module_.intLastButton = 5;
    module_.strDrive = Drive.Drive();
    for (int i = 0; i <= module_.intLastButton; ++i) Command1(i).SetVisible(false);
    cmdCancel.SetEnabled(false);
    const std::string before = Dir.Path();
    Drive_Change();
    // The folder list may already have shown that folder, so no Change came: fill the rest now.
    if (Dir.Path() == before) Dir_Change();
    VScroll1.SetEnabled(false);
    fullScreen.SetWidthTwips(toolkit::ScreenWidthTwips());
    fullScreen.SetHeightTwips(toolkit::ScreenHeightTwips());
}

// Leaves cancel alone, so nothing here keeps the main window open.
void frmMain::Form_Unload(bool& /*cancel*/, toolkit::Form& fullScreen, toolkit::Form& addDelete,
                          toolkit::Form& about) {
    fullScreen.Unload();
    addDelete.Unload();
    about.Unload();
}

void frmMain::Drive_Change() {
    try {
        // Throws when the drive cannot be entered, so strDrive, set only afterwards, still names
        // the last good one. With C: entered and D: failing, the user is told and the list goes
        // back to C:.
        Dir.SetPath(Drive.Drive());
        module_.strDrive = Drive.Drive();
        return;
    } catch (const toolkit::Error& error) {
        toolkit::MsgBox("エラー\r\n" + error.Description(), toolkit::MessageIcon::Critical);
    }
    // The nested change enters the last good drive. Should that fail too, its own revert sets
    // the drive the list already shows, which raises nothing: the revert ends there.
    Drive.SetDrive(module_.strDrive);
}

// Also runs while thumbnails are being made, since a run pumps events. That run then gives up
// without touching cmdShow, so the state set here stands.
void frmMain::Dir_Change() {
    File.SetPath(Dir.Path());
    if (File.ListCount() == 0) {
        cmdShow.SetEnabled(false);
        Picture4.SetBackColor(toolkit::colors::kButtonFace);
    } else {
        cmdShow.SetEnabled(true);
        Picture4.SetBackColor(toolkit::colors::kWindowBackground);
    }
    Label1.SetCaption(std::to_string(File.ListCount()));
    for (int i = 0; i <= module_.intLastButton; ++i) {
        Command1(i).SetPicture(toolkit::Picture());
        Command1(i).SetCaption("");
        Command1(i).SetVisible(false);
    }
    VScroll1.SetEnabled(false);
    // A run compares this count with what it has drawn, so emptying the list stops it even when
    // the same folder is entered again.
    ImageList1.ListImages.Clear();
}

}  // namespace main_window
