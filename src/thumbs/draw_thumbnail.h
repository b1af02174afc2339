#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/picture/stretch_ahead.h"
#include "toolkit/window/picture_box.h"

namespace thumbs {

// Renders one picture file into the square canvas: the longer side fills the canvas, the other
// shrinks or grows in proportion, centred. Each step that fails is skipped on its own, so a file
// that cannot be loaded leaves the canvas blank and reports nothing.
void DrawThumbnail(toolkit::PictureBox& canvas, toolkit::PictureBox& source, std::string path);

// The same, with the picture of the path from `load` (LoadPictureForSide's contract: the path
// and the canvas's side in, the picture or an Error out), such as one decoded ahead.
using PictureLoader = std::function<toolkit::Picture(const std::string& path, int side)>;
void DrawThumbnail(toolkit::PictureBox& canvas, toolkit::PictureBox& source, std::string path,
                   const PictureLoader& load);

// Where a source of sw x sh lands on a canvas of the given side: the sizes and place that
// DrawThumbnail stretches it to, worked out by the same steps.
struct ThumbnailPlace {
    float dw = 0;
    float dh = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};
ThumbnailPlace PlaceThumbnail(float sw, float sh, float side);

// The rectangle DrawThumbnail gives StretchBlt for a picture of this natural size; empty when
// nothing is drawn.
toolkit::Placement ThumbnailPlacement(int width, int height, int side);

// A picture that `load` gave for a canvas of this size, resampled now (on any thread) for the
// StretchBlt DrawThumbnail gives it there, which then only copies its pixels.
toolkit::Picture ThumbnailAhead(const toolkit::Picture& decoded, int side, int canvasHeight);

}  // namespace thumbs
