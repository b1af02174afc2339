// Decodes the input as a JPEG and stops the decode at a read or a progress report the input
// chooses: the decode must end there, through libjpeg's error exit, and an input it never
// reaches must decode as if nothing could stop it.
//
// The first three bytes choose: bit 0 of the first a progress report rather than a read, bit 1
// the thumbnail's reduced scale rather than the natural one; the next two, big-endian, the
// number of the read or report to stop at (counted from 1). The file is the rest.

#include <unistd.h>

#include <atomic>
#include <string>

#include "fuzz/harness.h"
#include "picture/internal/decode.h"
#include "picture/internal/jpeg_decode.h"
#include "picture/internal/jpeg_session.h"
#include "toolkit/host/error.h"

namespace {

using toolkit::detail::DecodeRequest;

// The pixels of a decode, or the failure's text.
struct Outcome {
    QImage pixels;
    std::string failure;
    bool abandoned = false;
};

Outcome Decode(int fd, int side, const std::atomic<bool>* stop,
               const toolkit::detail::JpegSteps* steps) {
    ::lseek(fd, 0, SEEK_SET);
    DecodeRequest request;
    request.coverSide = side;
    request.cancel = stop;
    Outcome outcome;
    try {
        outcome.pixels = toolkit::detail::DecodeJpeg(fd, request, steps).pixels;
    } catch (const toolkit::Error& error) {
        outcome.failure = error.what();
    } catch (const toolkit::detail::Abandoned&) {
        outcome.abandoned = true;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool atProgress = data[0] & 1;
    const int side = (data[0] & 2) ? fuzzing::CanvasSide() : 0;
    const int at = ((data[1] << 8) | data[2]) + 1;
    const int fd = fuzzing::InputDescriptorOf(data + 3, size - 3);

    std::atomic<bool> stop{false};
    int reads = 0;
    int reports = 0;
    int afterStop = 0;
    const toolkit::detail::JpegSteps steps{[&] {
                                               afterStop += stop ? 1 : 0;
                                               if (++reads == at && !atProgress) stop = true;
                                           },
                                           [&] {
                                               afterStop += stop ? 1 : 0;
                                               if (++reports == at && atProgress) stop = true;
                                           }};
    const Outcome stopped = Decode(fd, side, &stop, &steps);
    fuzzing::Observe({atProgress, side > 0, fuzzing::Magnitude(reads), fuzzing::Magnitude(reports),
                      stop ? 1 : 0, stopped.abandoned ? 1 : 0});
    if (stop) {
        if (!stopped.abandoned) {
            fuzzing::Fail(
                "stopped at " + std::to_string(at) + ", yet the decode " +
                (stopped.failure.empty() ? "gave a picture" : "failed: " + stopped.failure));
        }
        if (afterStop > 0) {
            fuzzing::Fail(std::to_string(afterStop) + " reads or reports after the stop");
        }
        return 0;
    }
    if (stopped.abandoned) fuzzing::Fail("abandoned with no stop set");
    const Outcome free = Decode(fd, side, nullptr, nullptr);
    if (free.failure != stopped.failure || free.pixels != stopped.pixels) {
        fuzzing::Fail("a decode that could be stopped and was not gave another result");
    }
    return 0;
}
