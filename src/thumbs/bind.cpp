/*
 * Ties Show, Stop, the scroll bar and the grid buttons to the thumbnail handlers; `run` is
 * captured by reference and must outlive them.
 */
#include "thumbs/bind.h"

#include "main/frm_main.h"
#include "thumbs/grid.h"

namespace thumbs {

void Bind(app::Windows windows, RunState& run) {
    main_window::frmMain& main = windows.main;
    main.cmdShow.OnClick = [windows, &run] { MakeThumbnails(windows, run); };
    main.cmdCancel.OnClick = [windows] { cmdCancel_Click(windows); };
    main.VScroll1.OnChange = [windows] { ShowThumbnails(windows); };
    main.VScroll1.OnScroll = [windows] { ShowThumbnails(windows); };
    for (int i = 0; i < main.Command1Count(); ++i) {
        // `i` is copied, so each button passes its own index.
        main.Command1(i).OnClick = [windows, i] { Command1_Click(windows, i); };
    }
}

}  // namespace thumbs
