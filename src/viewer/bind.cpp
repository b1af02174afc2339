#include "viewer/bind.h"

#include "main/frm_main.h"
#include "viewer/frm_full_screen.h"

namespace viewer {

void Bind(app::Windows& windows) {
    windows.fullScreen.AttachFileList(windows.main.File);
    windows.main.File.OnClick = [&screen = windows.fullScreen] { screen.File_Click(); };
}

}  // namespace viewer
