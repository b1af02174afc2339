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
//
// A key may carry a version (a file's stamp, say): one version is kept under a key, and asking
// for another lets the old one go at once. Pictures that something else holds anyway, such as
// those on screen, may be kept shown: outside the bound, until they are left.
class PictureCache {
  public:
    explicit PictureCache(std::size_t boundBytes) : bound_(boundBytes) {}

    // The picture kept under the key, now the most recently used; the empty picture when none is.
    Picture Find(const std::string& key) { return Find(key, {}); }
    // The same for this version of the key; one of another version is dropped.
    Picture Find(const std::string& key, const std::string& version);
    // Keeps the picture under the key, in place of one kept there before. A picture larger than
    // the whole bound is not kept.
    void Keep(const std::string& key, const Picture& picture) { Keep(key, {}, picture); }
    void Keep(const std::string& key, const std::string& version, const Picture& picture);
    // Keeps it beyond the bound, costing nothing here while it is shown.
    void KeepShown(const std::string& key, const std::string& version, const Picture& picture);
    // The pictures kept shown count within the bound again, the least recently used dropped
    // first.
    void LeaveShown();

    std::size_t Count() const { return index_.size(); }
    // What the pictures within the bound hold.
    std::size_t Bytes() const { return bytes_; }

    // What a picture counts for: its pixels and what holds them.
    static std::size_t BytesOf(const Picture& picture);

  private:
    struct Entry {
        std::string key;
        std::string version;
        Picture picture;
        bool shown = false;
    };
    void Add(const std::string& key, const std::string& version, const Picture& picture,
             bool shown);
    void Drop(std::list<Entry>::iterator entry);
    void DropBeyondTheBound(std::size_t more);

    std::size_t bound_;
    std::size_t bytes_ = 0;
    std::list<Entry> order_;  // the most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace toolkit
