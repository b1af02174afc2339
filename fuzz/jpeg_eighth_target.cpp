// Decodes the input as a JPEG at 1/8 twice: as a thumbnail does, reading only the scans the
// reduced picture needs where the file allows it, and reading every scan. The two must give the
// same pixels, or fail alike.

#include <unistd.h>

#include <string>

#include "fuzz/harness.h"
#include "picture/internal/coefficient_pool.h"
#include "picture/internal/decode.h"
#include "picture/internal/jpeg_decode.h"
#include "picture/internal/jpeg_session.h"
#include "toolkit/host/error.h"

namespace {

using toolkit::detail::DecodeRequest;

struct Outcome {
    QImage pixels;
    std::string failure;
    long long coefficients = 0;
};

Outcome Eighth(int fd, toolkit::detail::CoefficientPool* pool, bool everyScan) {
    ::lseek(fd, 0, SEEK_SET);
    DecodeRequest request;
    request.coverSide = 1;
    request.coefficients = pool;
    toolkit::detail::JpegSteps steps;
    steps.everyScan = everyScan;
    Outcome outcome;
    try {
        const auto decoded = toolkit::detail::DecodeJpeg(fd, request, &steps);
        outcome.pixels = decoded.pixels;
        outcome.coefficients = decoded.coefficientBytes;
    } catch (const toolkit::Error& error) {
        outcome.failure = error.what();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    const int fd = fuzzing::InputDescriptorOf(data, size);
    // One pool for the process, as a build run keeps one for its photos.
    static toolkit::detail::CoefficientPool pool(1, 256LL << 20);
    const Outcome whole = Eighth(fd, nullptr, true);
    for (toolkit::detail::CoefficientPool* coefficients :
         {static_cast<toolkit::detail::CoefficientPool*>(nullptr), &pool}) {
        const Outcome shortened = Eighth(fd, coefficients, false);
        fuzzing::Observe({whole.failure.empty(), shortened.coefficients < whole.coefficients,
                          fuzzing::Magnitude(whole.pixels.width())});
        if (shortened.failure != whole.failure) {
            fuzzing::Fail("every scan: " + (whole.failure.empty() ? "a picture" : whole.failure) +
                          "; the scans needed: " +
                          (shortened.failure.empty() ? "a picture" : shortened.failure));
        }
        if (shortened.pixels != whole.pixels) {
            fuzzing::Fail("the scans needed give other pixels than every scan");
        }
    }
    return 0;
}
