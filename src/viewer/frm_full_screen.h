#pragma once

#include "toolkit/picture/centred_pictures.h"
#include "toolkit/window/form.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/picture_box.h"

namespace viewer {

// A borderless black window over the whole screen that shows one picture at its natural size.
// Its place in the folder is the main window's file list selection.
class frmFullScreen : public toolkit::Form {
  public:
    frmFullScreen();

    toolkit::PictureBox Picture1;

    // The main window's file list, whose selection the viewer shows and steps.
    void AttachFileList(toolkit::FileList& file) { file_ = &file; }

    // The handlers; viewer::Bind connects them.
    // The open path: shows the file selected in the file list.
    void File_Click();
    // Puts the picture's middle at the middle of the window; large pictures get negative edges.
    void CentrePicture();
    void Form_Click();
    void Picture1_KeyUp(int keyCode, int shift);

  private:
    // Decodes the neighbours of the picture shown, the next one in the direction of travel first.
    void FetchNeighbours();

    toolkit::FileList* file_ = nullptr;
    // The two neighbours on one worker, within 1 GiB: two pictures of a hundred megapixels.
    toolkit::CentredPictures pictures_{toolkit::AheadLimits{1, 2, 1LL << 30}};
    int direction_ = 1;  // of the last step: +1 to the right, -1 to the left
};

}  // namespace viewer
