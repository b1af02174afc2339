#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture/picture.h"

namespace toolkit {

// Pictures for a view that shows one at its natural size, centred, and cannot pan: a picture
// larger than the view is decoded only in the part that shows (its natural size stays the
// whole picture's), and the pictures the user is likely to ask for next are decoded ahead on a
// thread of their own, at most two of them and never more than 1 GiB.
class CentredPictures {
  public:
    CentredPictures();
    // Throws away the work under way; the thread has ended when it returns.
    ~CentredPictures();
    CentredPictures(const CentredPictures&) = delete;
    CentredPictures& operator=(const CentredPictures&) = delete;

    // The picture at `path` (the program's form) for a view of this size: the one decoded
    // ahead when the file has kept its size and modification time since, waiting for it when
    // its decode is under way; otherwise decoded now. Throws Error as LoadPicture does.
    Picture Load(const std::string& path, int viewWidth, int viewHeight);

    // Decodes these in the background, in this order, for a view of this size (the first two
    // only); what was fetched for other paths is let go.
    void FetchAhead(const std::vector<std::string>& paths, int viewWidth, int viewHeight);

    // Lets go of every picture fetched and stops the work under way.
    void Clear();

    // How many decodes ahead have finished, for tests and benchmarks.
    int Fetched() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace toolkit
