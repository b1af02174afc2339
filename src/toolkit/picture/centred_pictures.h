#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture/ahead_limits.h"
#include "toolkit/picture/picture.h"

namespace toolkit {

namespace detail {
struct CentredPicturesProbe;
}

// Pictures for a view that shows one at its natural size, centred, and cannot pan: a picture
// larger than the view is decoded only in the part that shows (its natural size stays the
// whole picture's), and the pictures the user is likely to ask for next are decoded ahead on a
// thread of their own, within the limits: one worker at most, `distance` pictures, and a budget
// that the pictures fetched ahead and the buffer kept for reuse may hold (a fetch that would go
// past it is given up; the pictures Load gives out are not counted).
class CentredPictures {
  public:
    explicit CentredPictures(AheadLimits limits);
    // Throws away the work under way. It waits a frame or two for the thread to leave; one
    // still in a read then (a medium that stopped answering) is left behind, and goes when the
    // read returns, touching nothing of the caller's.
    ~CentredPictures();
    CentredPictures(const CentredPictures&) = delete;
    CentredPictures& operator=(const CentredPictures&) = delete;

    // The picture at `path` (the program's form) for a view of this size: the one decoded
    // ahead while the file keeps its stamp (the same file, size, modification and change time),
    // waiting for it when its decode is under way (the same file is never decoded twice at
    // once: what the fetch could not show, Load does not try again); otherwise decoded now.
    // Throws Error as LoadPicture does.
    Picture Load(const std::string& path, int viewWidth, int viewHeight);

    // Decodes these in the background, in this order, for a view of this size (as many as the
    // limits' distance allows); what was fetched for other paths is let go. Without a worker
    // (none asked for, or the system cannot start one) nothing is fetched, and Load decodes
    // each picture itself.
    void FetchAhead(const std::vector<std::string>& paths, int viewWidth, int viewHeight);

    // Lets go of every picture fetched and stops the work under way.
    void Clear();

  private:
    friend struct detail::CentredPicturesProbe;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace toolkit
