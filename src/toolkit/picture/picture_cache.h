#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "toolkit/picture/picture.h"

namespace toolkit {

// Pictures kept in memory by key, within a bound on the bytes they hold: when a new one does not
// fit, the least recently used go first. Nothing is written anywhere.
class PictureCache {
  public:
    explicit PictureCache(std::size_t boundBytes) : bound_(boundBytes) {}

    // The picture kept under the key, now the most recently used; the empty picture when none is.
    Picture Find(const std::string& key);
    // Keeps the picture under the key, in place of one kept there before. A picture larger than
    // the whole bound is not kept.
    void Keep(const std::string& key, const Picture& picture);

    std::size_t Count() const { return index_.size(); }
    std::size_t Bytes() const { return bytes_; }

    // What a picture counts for: its pixels and what holds them.
    static std::size_t BytesOf(const Picture& picture);

  private:
    using Entry = std::pair<std::string, Picture>;
    void Drop(std::list<Entry>::iterator entry);

    std::size_t bound_;
    std::size_t bytes_ = 0;
    std::list<Entry> order_;  // the most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace toolkit
