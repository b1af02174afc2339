#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture/ahead_limits.h"
#include "toolkit/picture/picture.h"

namespace toolkit {

namespace detail {
struct DecodeAheadProbe;
}

// Decodes a list of files ahead of the caller, on worker threads, and hands each to `prepare`
// there. A decode larger than the limits' budget runs alone. What the caller takes is the picture
// LoadPictureForSide(path, coverSide) gives, after `prepare`.
class DecodeAhead {
  public:
    // Turns a decoded picture into the one the caller takes; called on worker threads, and on
    // the caller's for a file no worker has started. Empty: the picture as decoded.
    using Prepare = std::function<Picture(const Picture& decoded)>;

    // Starts on paths[0].
    DecodeAhead(std::vector<std::string> paths, int coverSide, Prepare prepare, AheadLimits limits);
    // Throws the rest of the work away. It waits a frame or two for the workers to leave; one
    // still in a read then (a medium that stopped answering) is left behind, and goes when the
    // read returns, touching nothing of the caller's.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Whether Take(index) would return without waiting for the workers (it may still decode
    // the file itself), waiting up to `most` for that; it lets the workers go on as Take does.
    // A caller that must keep answering asks this before Take, and may give the file up.
    bool Ready(std::size_t index, std::chrono::milliseconds most);

    // The picture of paths[index], waiting for it; decoded here when no worker runs, or when
    // the file changed since a worker read it. Throws the Error its decode threw. Each index
    // is taken once, in order.
    Picture Take(std::size_t index);

    // The worker threads that run.
    int Workers() const;

  private:
    friend struct detail::DecodeAheadProbe;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace toolkit
