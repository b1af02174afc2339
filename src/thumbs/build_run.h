#pragma once

#include "module/windows.h"

namespace thumbs {

// Whether a build run is under way. Its pump lets the user act: a folder change enables Show
// again, and a second run must not start inside the first.
struct RunState {
    bool running = false;
};

// Draws a thumbnail of every file of the file list into ImageList1 while the progress bar
// grows, pumping events after each file; Stop ends the run after the current file. A folder
// change or the main window's closing during the pump ends the run at once.
void MakeThumbnails(const app::Windows& windows, RunState& state);

// The Stop button's handler: the run notices the disabled button after its current file.
void cmdCancel_Click(const app::Windows& windows);

}  // namespace thumbs
