#pragma once

#include "main/frm_main.h"
#include "module/windows.h"

namespace main_window {

// Connects the main window's own handlers to its events; `links` is what its start-up and
// shutdown reach beyond it.
void Bind(app::Windows windows, const MainLinks& links);

}  // namespace main_window
