#pragma once

#include "main/frm_main.h"
#include "module/windows.h"

namespace main_window {

// Connects the main window's browsing handlers to its events; its Load and Unload reach the
// other windows and the favorites, and the program connects them.
void Bind(app::Windows windows);

}  // namespace main_window
