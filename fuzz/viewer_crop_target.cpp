// Decodes the input whole, and as the viewer does for screens of several sizes only in the part
// each shows, and holds every part to the pixels of the whole decode.

#include <QImage>
#include <string>

#include "fuzz/harness.h"
#include "picture/internal/decode.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"

namespace {

using toolkit::detail::Decoded;
using toolkit::detail::DecodeFile;
using toolkit::detail::DecodeRequest;

std::string Size(const QSize& size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

}  // namespace

// Runs once, ahead of the first input, so Qt is started once for the process and not for each
// input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::StartQt();
    return 0;
}

// The whole decode comes first because it is the reference for every view; if it fails there is
// nothing to compare with, and the input ends there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path host = toolkit::HostPath(fuzzing::InputFile(data, size));
    Decoded whole;
    try {
        whole = DecodeFile(host);
        fuzzing::Observe({1, whole.pixels.format(), fuzzing::Magnitude(whole.pixels.width())});
    } catch (const toolkit::Error& error) {
        fuzzing::ObserveFailure(1, error.what());
        return 0;
    }
    // Both sides are brought to RGB32, so the comparison is of colours and does not depend on the
    // format each decode chose.
    const QImage reference = whole.pixels.convertToFormat(QImage::Format_RGB32);
    // Narrower, lower, both, odd sizes, and one pixel.
    for (const QSize view : {QSize(64, 48), QSize(333, 77), QSize(40, 600), QSize(1, 1)}) {
        // Built anew for each view, since the call below moves from it.
        DecodeRequest request;
        request.view = view;
        Decoded part;
        try {
            part = DecodeFile(host, std::move(request));
        } catch (const toolkit::Error& error) {
            // Recorded under 2, apart from the whole decode's 1; the remaining views are still
            // tried.
            fuzzing::ObserveFailure(2, error.what());
            continue;
        }
        // Rounds outwards, so it equals the original only when the edges lie on whole pixels: x
        // 10.5 with width 20 becomes x 10 with width 21. Equal sizes then rule out scaling.
        const QRect area = part.area.toAlignedRect();
        if (QRectF(area) != part.area || area.size() != part.pixels.size() ||
            !reference.rect().contains(area)) {
            fuzzing::Fail("a part of " + Size(part.pixels.size()) + " for a view of " + Size(view) +
                          " that stands for no whole pixels of the " + Size(reference.size()));
        }
        const QImage shown = part.pixels.convertToFormat(QImage::Format_RGB32);
        // Cut to the part's own size, so one x, y addresses both images.
        const QImage expected = reference.copy(area);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    // Given in the whole picture's coordinates: 5,2 in a part starting at 100,40
                    // is reported as 105,42.
                    fuzzing::Fail("the part for a view of " + Size(view) + " differs at " +
                                  std::to_string(x + area.x()) + "," +
                                  std::to_string(y + area.y()) + " from the whole decode");
                }
            }
        }
    }
    return 0;
}
