/*
 * Keeps pictures in a list ordered by use, with a map from key to list node for quick lookup. Find
 * moves a hit to the front, Keep evicts from the back, and Drop is the one way out, so list, map
 * and byte count change together.
 */
#include "toolkit/picture/picture_cache.h"

#include <QImage>

namespace toolkit {

namespace {
// The picture's and the image's own records, beside the pixels.
constexpr std::size_t kHolding = 256;
}  // namespace

std::size_t PictureCache::BytesOf(const Picture& picture) {
    if (picture.IsEmpty()) return 0;
    return static_cast<std::size_t>(picture.Pixels().sizeInBytes()) + kHolding;
}

Picture PictureCache::Find(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return Picture();
    // Splicing relinks the node without copying it, so the iterator in the map stays valid.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
}

void PictureCache::Keep(const std::string& key, const Picture& picture) {
    // The old entry goes first, even if the new picture is then refused, so a key never yields an
    // outdated picture.
    if (const auto found = index_.find(key); found != index_.end()) Drop(found->second);
    const std::size_t bytes = BytesOf(picture);
    if (picture.IsEmpty() || bytes > bound_) return;
    while (bytes_ + bytes > bound_ && !order_.empty()) Drop(std::prev(order_.end()));
    order_.emplace_front(key, picture);
    index_.emplace(key, order_.begin());
    bytes_ += bytes;
}

void PictureCache::Drop(std::list<Entry>::iterator entry) {
    bytes_ -= BytesOf(entry->second);
    // The key is read from the list node, so the node must be erased last.
    index_.erase(entry->first);
    order_.erase(entry);
}

}  // namespace toolkit
