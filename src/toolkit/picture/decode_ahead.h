#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture/picture.h"

namespace toolkit {

// Where a picture lands on a canvas: left, top, width and height in the canvas's pixels.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Decodes a list of files for a square canvas ahead of the caller, on worker threads, a bounded
// number ahead and within a bounded amount of memory, and stretches each into its place there
// as StretchBlt would. What the caller takes is the picture LoadPictureForSide gives, holding
// only the stretched pixels: a StretchBlt of the whole picture into that place, on a canvas of
// that size, copies them, pixel for pixel what it would have drawn.
class DecodeAhead {
  public:
    // Where a picture of this natural size goes on the canvas; called on worker threads.
    using Place = std::function<Placement(int naturalWidth, int naturalHeight)>;

    // Starts on paths[0]. `workers` threads, or a number that suits the cores this process may
    // run on when negative.
    DecodeAhead(std::vector<std::string> paths, int canvasWidth, int canvasHeight, Place place,
                int workers = -1);
    // Throws the rest of the work away; no worker is left running when it returns.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The picture of paths[index], waiting for it, or decoding it here when no worker has
    // started it. Throws the Error its decode threw. Each index is taken once, in order.
    Picture Take(std::size_t index);

    // How many files the workers have finished, for tests and benchmarks.
    int Finished() const;
    int Workers() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace toolkit
