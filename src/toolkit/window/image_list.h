#pragma once

#include <vector>

#include "toolkit/picture/picture.h"

namespace toolkit {

// The images of an image list, numbered from 1 in the order they were added.
class ImageCollection {
  public:
    void Clear() { images_.clear(); }
    void Add(const Picture& picture) { images_.push_back(picture); }
    int Count() const { return static_cast<int>(images_.size()); }
    // Throws Error for k outside 1 to Count().
    const Picture& Item(int k) const;

  private:
    std::vector<Picture> images_;
};

class ImageList {
  public:
    ImageCollection ListImages;
};

}  // namespace toolkit
