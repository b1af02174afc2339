#pragma once

#include "toolkit/form.h"
#include "toolkit/lists.h"
#include "toolkit/picture_box.h"

namespace viewer {

// A borderless black window over the whole screen that shows one picture at its natural size.
// Its place in the folder is the main window's file list selection.
class frmFullScreen : public toolkit::Form {
  public:
    frmFullScreen();

    toolkit::PictureBox Picture1;

    // The main window's file list, whose selection the viewer shows and steps.
    void AttachFileList(toolkit::FileList& file) { file_ = &file; }

    // The open path: shows the file selected in the file list.
    void File_Click();
    // Puts the picture's middle at the middle of the window; large pictures get negative edges.
    void CentrePicture();
    void Form_Click();
    void Picture1_KeyUp(int keyCode, int shift);

  private:
    toolkit::FileList* file_ = nullptr;
};

}  // namespace viewer
