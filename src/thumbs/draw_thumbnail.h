#pragma once

#include <string>

#include "toolkit/picture_box.h"

namespace thumbs {

// Renders one picture file into the square canvas: the longer side fills the canvas, the other
// shrinks or grows in proportion, centred. Each step that fails is skipped on its own, so a file
// that cannot be loaded leaves the canvas blank and reports nothing.
void DrawThumbnail(toolkit::PictureBox& canvas, toolkit::PictureBox& source, std::string path);

}  // namespace thumbs
