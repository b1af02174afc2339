// Decodes the input as the viewer does (natural size) and as the thumbnails do (reduced for the
// canvas), and holds both to what the drawing code relies on.

#include <QImage>

#include "fuzz/harness.h"
#include "toolkit/host/error.h"
#include "toolkit/picture/decode_ahead.h"
#include "toolkit/picture/picture.h"

namespace {

// A palette index past the colour table reads outside it wherever the picture is painted.
void CheckSafeToPaint(const toolkit::Picture& picture) {
    const QImage& pixels = picture.Pixels();
    if (pixels.isNull() || picture.Width() <= 0 || picture.Height() <= 0) {
        fuzzing::Fail("a loaded picture without pixels or size");
    }
    if (pixels.format() != QImage::Format_Indexed8) return;
    const int colours = pixels.colorCount();
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] >= colours) {
                fuzzing::Fail("palette index " + std::to_string(line[x]) + " at " +
                              std::to_string(x) + "," + std::to_string(y) + " past a table of " +
                              std::to_string(colours));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::InputFile(data, size);
    toolkit::Picture whole;
    toolkit::Picture reduced;
    try {
        whole = toolkit::LoadPicture(path);
        fuzzing::ObservePicture(1, whole);
        CheckSafeToPaint(whole);
    } catch (const toolkit::Error& error) {
        fuzzing::ObserveFailure(1, error.what());
    }
    try {
        reduced = toolkit::LoadPictureForSide(path, fuzzing::CanvasSide());
        fuzzing::ObservePicture(2, reduced);
        CheckSafeToPaint(reduced);
    } catch (const toolkit::Error& error) {
        fuzzing::ObserveFailure(2, error.what());
    }
    // A thumbnail keeps the shape of the picture the viewer shows.
    if (!whole.IsEmpty() && !reduced.IsEmpty() &&
        (whole.Width() != reduced.Width() || whole.Height() != reduced.Height())) {
        fuzzing::Fail("natural size " + std::to_string(whole.Width()) + "x" +
                      std::to_string(whole.Height()) + " whole but " +
                      std::to_string(reduced.Width()) + "x" + std::to_string(reduced.Height()) +
                      " reduced");
    }
    // A build run decodes a JPEG ahead, its coefficients in memory of its own: the same
    // picture. The whole one goes first, so that no more is held at once than before.
    whole = toolkit::Picture();
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    try {
        toolkit::DecodeAhead ahead({path}, fuzzing::CanvasSide(), nullptr, {0, 1, 256LL << 20});
        const toolkit::Picture taken = ahead.Take(0);
        if (reduced.IsEmpty() || taken.Pixels() != reduced.Pixels()) {
            fuzzing::Fail("decoded ahead, not the picture a load gives");
        }
    } catch (const toolkit::Error& error) {
        if (!reduced.IsEmpty()) fuzzing::Fail(std::string("decoded ahead: ") + error.what());
    }
    return 0;
}
