#include "thumbs/bind.h"

#include <memory>

#include "main/frm_main.h"
#include "thumbs/build_run.h"
#include "thumbs/grid.h"

namespace thumbs {

void Bind(app::Windows& windows) {
    // The handlers own the run's state between them; it goes with the main window's controls.
    auto state = std::make_shared<RunState>();
    main_window::frmMain& main = windows.main;
    main.cmdShow.OnClick = [&windows, state] { MakeThumbnails(windows, *state); };
    main.cmdCancel.OnClick = [&windows] { cmdCancel_Click(windows); };
    main.VScroll1.OnChange = [&windows] { ShowThumbnails(windows); };
    main.VScroll1.OnScroll = [&windows] { ShowThumbnails(windows); };
    main.OnCommand1Click = [&windows](int index) { Command1_Click(windows, index); };
}

}  // namespace thumbs
