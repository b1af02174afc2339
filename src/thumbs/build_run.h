#pragma once

#include <cstddef>

#include "module/windows.h"
#include "toolkit/picture/picture_cache.h"

namespace thumbs {

// The thumbnails kept from one run to the next, by file and canvas: a second 表示, or a folder
// visited again, draws them without reading the files. 128 MB hold some 8,000.
inline constexpr std::size_t kKeptThumbnailBytes = 128u << 20;

// Whether a build run is under way. Its pump lets the user act: a folder change enables Show
// again, and a second run must not start inside the first. And the thumbnails kept.
struct RunState {
    bool running = false;
    toolkit::PictureCache kept{kKeptThumbnailBytes};
};

// Draws a thumbnail of every file of the file list into ImageList1 while the progress bar
// grows, pumping events after each file; Stop ends the run after the current file. A folder
// change or the main window's closing during the pump ends the run at once.
void MakeThumbnails(const app::Windows& windows, RunState& state);

// The Stop button's handler: the run notices the disabled button after its current file.
void cmdCancel_Click(const app::Windows& windows);

}  // namespace thumbs
