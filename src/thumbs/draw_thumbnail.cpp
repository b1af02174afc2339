#include "thumbs/draw_thumbnail.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "toolkit/error.h"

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

double Divide(double dividend, double divisor) {
    if (divisor == 0) throw toolkit::Error("0 で除算しました。");
    return dividend / divisor;
}

// To a 32-bit integer, rounded to the nearest (halves to even), failing outside the range.
std::int32_t ToLong(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw toolkit::Error("オーバーフローしました。");
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

void DrawThumbnail(toolkit::PictureBox& canvas, toolkit::PictureBox& source, std::string path) {
    float sw = 0, sh = 0, side = 0, dw = 0, dh = 0;
    std::int32_t dx = 0, dy = 0;

    Step([&] { canvas.Clear(); });
    // Never decoded larger than the canvas needs: a JPEG comes at the reduced scale covering it.
    Step([&] { source.SetPicture(toolkit::LoadPictureForSide(path, canvas.InnerWidth())); });
    Step([&] { sw = static_cast<float>(source.InnerWidth()); });
    Step([&] { sh = static_cast<float>(source.InnerHeight()); });
    Step([&] { side = static_cast<float>(canvas.InnerWidth()); });
    if (sw > sh) {
        Step([&] { dw = side; });
        Step([&] { dh = static_cast<float>(std::floor(Divide(sh, sw) * side)); });
        Step([&] { dx = 0; });
        Step([&] { dy = ToLong(side - dh) / 2; });
    } else {
        Step([&] { dw = static_cast<float>(std::floor(Divide(sw, sh) * side)); });
        Step([&] { dh = side; });
        Step([&] { dx = ToLong(side - dw) / 2; });
        Step([&] { dy = 0; });
    }
    Step([&] {
        toolkit::StretchBlt(canvas, dx, dy, ToLong(dw), ToLong(dh), source, 0, 0, ToLong(sw),
                            ToLong(sh));
    });
    Step([&] { canvas.Refresh(); });
    Step([&] { source.SetPicture(toolkit::Picture()); });
}

}  // namespace thumbs
