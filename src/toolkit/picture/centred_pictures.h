#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture/picture.h"

namespace toolkit {

namespace detail {
struct CentredPicturesProbe;
}

// How much a CentredPictures decodes ahead: the caller's choice.
struct FetchLimits {
    std::size_t pictures = 0;  // the most it fetches at once
    // What the pictures fetched ahead may hold, with the buffer kept for reuse; a fetch that
    // would go past it is given up. The pictures Load gives out are not counted.
    long long budget = 0;
};

// Pictures for a view that shows one at its natural size, centred, and cannot pan: a picture
// larger than the view is decoded only in the part that shows (its natural size stays the
// whole picture's), and the pictures the user is likely to ask for next are decoded ahead on a
// thread of their own, within the limits.
class CentredPictures {
  public:
    explicit CentredPictures(FetchLimits limits);
    // Throws away the work under way; the thread has ended when it returns.
    ~CentredPictures();
    CentredPictures(const CentredPictures&) = delete;
    CentredPictures& operator=(const CentredPictures&) = delete;

    // The picture at `path` (the program's form) for a view of this size: the one decoded
    // ahead while the file keeps its stamp (the same file, size, modification and change time),
    // waiting for it when its decode is under way; otherwise decoded now. Throws Error as
    // LoadPicture does.
    Picture Load(const std::string& path, int viewWidth, int viewHeight);

    // Decodes these in the background, in this order, for a view of this size (as many as the
    // limits allow); what was fetched for other paths is let go. Without a thread to decode on
    // (the system cannot start one) nothing is fetched, and Load decodes each picture itself.
    void FetchAhead(const std::vector<std::string>& paths, int viewWidth, int viewHeight);

    // Lets go of every picture fetched and stops the work under way.
    void Clear();

  private:
    friend struct detail::CentredPicturesProbe;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace toolkit
