// Draws the input into the main window's thumbnail canvas, as a build run does for each file.

#include <QImage>
#include <QRect>

#include "app/program.h"
#include "fuzz/harness.h"
#include "main/frm_main.h"
#include "thumbs/draw_thumbnail.h"
#include "window/internal/qt_colors.h"

namespace {

// Where the picture landed: the box around the pixels that are not the back colour.
void ObserveDrawnPart(const QImage& thumbnail, toolkit::Color back) {
    const QRgb blank = toolkit::ToQColor(back).rgb();
    QRect drawn;
    for (int y = 0; y < thumbnail.height(); ++y) {
        for (int x = 0; x < thumbnail.width(); ++x) {
            if (thumbnail.pixel(x, y) != blank) drawn |= QRect(x, y, 1, 1);
        }
    }
    fuzzing::Observe({fuzzing::Magnitude(drawn.left()), fuzzing::Magnitude(drawn.top()),
                      fuzzing::Magnitude(drawn.width()), fuzzing::Magnitude(drawn.height())});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& main = fuzzing::TheProgram().Main();
    // Reports nothing whatever the file holds: an exception escaping it ends the process here.
    const std::string path = fuzzing::InputFile(data, size);
    thumbs::DrawThumbnail(main.Picture3, main.Picture2, path);
    const toolkit::Picture thumbnail = main.Picture3.Image();
    if (thumbnail.Width() != main.Picture3.InnerWidth() ||
        thumbnail.Height() != main.Picture3.InnerHeight()) {
        fuzzing::Fail("the thumbnail is not the canvas's size");
    }
    if (!main.Picture2.GetPicture().IsEmpty()) fuzzing::Fail("the source keeps its picture");
    ObserveDrawnPart(thumbnail.Pixels(), main.Picture3.BackColor());
    main.ImageList1.ListImages.Add(thumbnail);
    main.ImageList1.ListImages.Clear();
    return 0;
}
