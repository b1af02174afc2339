/*
 * Fits a picture into a square canvas by first working out the target rectangle from plain sizes,
 * then stretching the loaded picture into it. Drawing directly and resampling ahead use the same
 * arithmetic, so both arrive at the same rectangle. Statements run one by one through a wrapper
 * that swallows exceptions, so a failed one leaves its variable at the earlier value, usually 0,
 * and the following ones carry on with that.
 */
#include "thumbs/draw_thumbnail.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "toolkit/host/error.h"

namespace thumbs {

namespace {

// One statement: when it fails, it is skipped and the next one runs.
template <class Statement>
void Step(Statement&& statement) {
    try {
        statement();
    } catch (const std::exception&) {
    }
}

// Floating-point division by zero would quietly give infinity or NaN; throwing instead makes the
// surrounding Step skip its assignment.
double Divide(double dividend, double divisor) {
    if (divisor == 0) throw toolkit::Error("0 で除算しました。");
    return dividend / divisor;
}

// To a 32-bit integer, rounded to the nearest (halves to even), failing outside the range.
std::int32_t ToLong(double value) {
    const double rounded = std::nearbyint(value);
    // The negated form also catches NaN, for which both comparisons are false.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw toolkit::Error("オーバーフローしました。");
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

ThumbnailPlace PlaceThumbnail(float sw, float sh, float side) {
    ThumbnailPlace p;
    // A 4000 x 3000 source on a side of 100 gives dw 100, dh floor(0.75 * 100) = 75 and dy 25 / 2
    // = 12. Square sources take the other branch.
    if (sw > sh) {
        Step([&] { p.dw = side; });
        Step([&] { p.dh = static_cast<float>(std::floor(Divide(sh, sw) * side)); });
        Step([&] { p.dx = 0; });
        Step([&] { p.dy = ToLong(side - p.dh) / 2; });
    } else {
        // For a 0 x 0 source the division throws, so dw stays 0 and the rectangle has no width.
        Step([&] { p.dw = static_cast<float>(std::floor(Divide(sw, sh) * side)); });
        Step([&] { p.dh = side; });
        Step([&] { p.dx = ToLong(side - p.dw) / 2; });
        Step([&] { p.dy = 0; });
    }
    return p;
}

toolkit::Placement ThumbnailPlacement(int width, int height, int side) {
    const ThumbnailPlace p = PlaceThumbnail(static_cast<float>(width), static_cast<float>(height),
                                            static_cast<float>(side));
    try {
        return {p.dx, p.dy, ToLong(p.dw), ToLong(p.dh)};
    } catch (const std::exception&) {
        return {};
    }
}

toolkit::Picture ThumbnailAhead(const toolkit::Picture& decoded, int side, int canvasHeight) {
    return toolkit::StretchAhead(decoded, side, canvasHeight,
                                 ThumbnailPlacement(decoded.Width(), decoded.Height(), side));
}

void DrawThumbnail(toolkit::PictureBox& canvas, toolkit::PictureBox& source, std::string path) {
    DrawThumbnail(canvas, source, std::move(path), toolkit::LoadPictureForSide);
}

void DrawThumbnail(toolkit::PictureBox& canvas, toolkit::PictureBox& source, std::string path,
                   const PictureLoader& load) {
    float sw = 0, sh = 0, side = 0;
    ThumbnailPlace p;

    Step([&] { canvas.Clear(); });
    // Never decoded larger than the canvas needs: a JPEG comes at the reduced scale covering it.
    Step([&] { source.SetPicture(load(path, canvas.InnerWidth())); });
    Step([&] { sw = static_cast<float>(source.InnerWidth()); });
    Step([&] { sh = static_cast<float>(source.InnerHeight()); });
    Step([&] { side = static_cast<float>(canvas.InnerWidth()); });
    p = PlaceThumbnail(sw, sh, side);
    Step([&] {
        toolkit::StretchBlt(canvas, p.dx, p.dy, ToLong(p.dw), ToLong(p.dh), source, 0, 0,
                            ToLong(sw), ToLong(sh));
    });
    Step([&] { canvas.Refresh(); });
    // Without this, a later call whose load fails would still find this picture in the source and
    // draw it for the wrong file.
    Step([&] { source.SetPicture(toolkit::Picture()); });
}

}  // namespace thumbs
