#pragma once

#include <memory>
#include <vector>

#include "module/module.h"
#include "toolkit/window/form.h"
#include "toolkit/window/image_list.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/menu.h"
#include "toolkit/window/picture_box.h"
#include "toolkit/window/widgets.h"

namespace main_window {

// The main window: the three lists on the left, the thumbnail grid on the right, the progress
// box, Stop, Show and the count along the bottom.
class frmMain : public toolkit::Form {
  public:
    explicit frmMain(app::Module& module);
    ~frmMain() override;

    // The Show button's and the thumbnail buttons' handlers live with the thumbnails; the file
    // list's Click with the viewer; the menus' with the favorites and the About box. Each
    // folder's Bind connects its own.
    toolkit::Frame Frame1;
    toolkit::DriveList Drive;
    toolkit::FolderList Dir;
    toolkit::FileList File;
    toolkit::PictureBox Picture1;
    toolkit::PictureBox Picture3;
    toolkit::PictureBox Picture2;
    toolkit::VScrollBar VScroll1;
    toolkit::PictureBox Picture4;
    toolkit::Label Label1;
    toolkit::CommandButton cmdShow;
    toolkit::CommandButton cmdCancel;
    toolkit::ImageList ImageList1;

    toolkit::Menu mnuBookMark;
    toolkit::MenuItem mnuBookMark_Add;
    toolkit::MenuItem mnuBookMark_Del;
    toolkit::MenuItem mnuBookMark_1;
    toolkit::MenuItemArray mnuBookMark_Fold;
    toolkit::Menu mnuHelp;
    toolkit::MenuItem mnuHelp_About;

    // Command1(0) to Command1(5).
    toolkit::CommandButton& Command1(int index) { return *command1_.at(index); }
    int Command1Count() const { return static_cast<int>(command1_.size()); }

    // The handlers. Start-up and shutdown reach the other windows, and the favorites after and
    // before them, so the program binds those two; main_window::Bind connects the rest.
    void Form_Load(toolkit::Form& about, toolkit::Form& fullScreen);
    void Form_Unload(bool& cancel, toolkit::Form& fullScreen, toolkit::Form& addDelete,
                     toolkit::Form& about);
    void Drive_Change();
    void Dir_Change();

  private:
    app::Module& module_;
    std::vector<std::unique_ptr<toolkit::CommandButton>> command1_;
};

}  // namespace main_window
