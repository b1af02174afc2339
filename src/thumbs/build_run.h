#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "module/windows.h"
#include "toolkit/picture/picture_cache.h"

namespace thumbs {

// The thumbnails kept from one run to the next, by file and canvas: a folder visited again
// draws them without reading the files. 128 MB hold some 8,000. Those the image list still
// holds cost nothing more, and a second 表示 of its folder draws them all, past the bound.
inline constexpr std::size_t kKeptThumbnailBytes = 128u << 20;

// Whether a build run is under way. Its pump lets the user act: a folder change enables Show
// again, and a second run must not start inside the first. And the thumbnails kept.
struct RunState {
    bool running = false;
    toolkit::PictureCache kept{kKeptThumbnailBytes};
    // For each image of the image list, the file and the key it was kept under; empty for one
    // not to be drawn again from memory.
    std::vector<std::pair<std::string, std::string>> shown;
};

// Draws a thumbnail of every file of the file list into ImageList1 while the progress bar
// grows, pumping events after each file; Stop ends the run after the current file. A folder
// change or the main window's closing during the pump ends the run at once.
void MakeThumbnails(const app::Windows& windows, RunState& state);

// The Stop button's handler: the run notices the disabled button after its current file.
void cmdCancel_Click(const app::Windows& windows);

}  // namespace thumbs
