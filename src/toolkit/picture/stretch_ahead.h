#pragma once

#include "toolkit/picture/picture.h"

namespace toolkit {

// Where a picture lands on a canvas: left, top, width and height in the canvas's pixels.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The picture with its pixels resampled now, as StretchBlt of the whole of it into `place` on
// a canvas of this size resamples them: that StretchBlt then copies them, pixel for pixel what
// it would have drawn. Its natural size stays the picture's. An empty place gives a picture of
// that size with nothing to draw; a place not inside the canvas, the picture as it is.
Picture StretchAhead(const Picture& picture, int canvasWidth, int canvasHeight, Placement place);

}  // namespace toolkit
