#include "viewer/bind.h"

#include "main/frm_main.h"
#include "viewer/frm_full_screen.h"

namespace viewer {

void Bind(app::Windows windows) {
    frmFullScreen& screen = windows.fullScreen;
    screen.AttachFileList(windows.main.File);
    windows.main.File.OnClick = [&screen] { screen.File_Click(); };
    // A click anywhere or any key that types a character closes the viewer.
    screen.OnClick = [&screen] { screen.Form_Click(); };
    screen.Picture1.OnClick = [&screen] { screen.Form_Click(); };
    screen.Picture1.OnKeyPress = [&screen](int) { screen.Form_Click(); };
    screen.Picture1.OnKeyUp = [&screen](int keyCode, int shift) {
        screen.Picture1_KeyUp(keyCode, shift);
    };
}

}  // namespace viewer
