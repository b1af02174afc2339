/*
 * Pairs a recency list of entries with a map from key to list position, and changes the two
 * together. Both ways of keeping a picture meet in Add, and removals go through Drop, so bytes_
 * stays the sum of BytesOf over the entries not shown. The map can store list iterators because a
 * list's nodes stay put when others come and go.
 */
#include "toolkit/picture/picture_cache.h"

#include <QImage>
#include <iterator>

namespace toolkit {

namespace {
// The picture's and the image's own records, beside the pixels.
constexpr std::size_t kHolding = 256;
}  // namespace

std::size_t PictureCache::BytesOf(const Picture& picture) {
    if (picture.IsEmpty()) return 0;
    return static_cast<std::size_t>(picture.Pixels().sizeInBytes()) + kHolding;
}

Picture PictureCache::Find(const std::string& key, const std::string& version) {
    const auto found = index_.find(key);
    if (found == index_.end()) return Picture();
    if (found->second->version != version) {
        Drop(found->second);
        return Picture();
    }
    // Relinks the node without copying the entry, so the iterator in the map stays good.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->picture;
}

void PictureCache::Keep(const std::string& key, const std::string& version,
                        const Picture& picture) {
    Add(key, version, picture, false);
}

void PictureCache::KeepShown(const std::string& key, const std::string& version,
                             const Picture& picture) {
    Add(key, version, picture, true);
}

void PictureCache::LeaveShown() {
    for (Entry& entry : order_) {
        if (!entry.shown) continue;
        entry.shown = false;
        bytes_ += BytesOf(entry.picture);
    }
    DropBeyondTheBound(0);
}

void PictureCache::Add(const std::string& key, const std::string& version, const Picture& picture,
                       bool shown) {
    // The old entry goes even when the new picture is then refused: keeping an empty picture
    // clears the key.
    if (const auto found = index_.find(key); found != index_.end()) Drop(found->second);
    const std::size_t bytes = BytesOf(picture);
    if (picture.IsEmpty() || (!shown && bytes > bound_)) return;
    if (!shown) {
        // With a bound of 1000 and 900 held, a picture of 300 drops entries until at most 700
        // remain. Shown entries are not in bytes_, so one that passed the check above can be
        // fitted in.
        DropBeyondTheBound(bytes);
        bytes_ += bytes;
    }
    order_.push_front(Entry{key, version, picture, shown});
    index_.emplace(key, order_.begin());
}

void PictureCache::DropBeyondTheBound(std::size_t more) {
    // The least recently used first; those kept shown stay.
    auto at = order_.end();
    while (bytes_ + more > bound_ && at != order_.begin()) {
        const auto entry = std::prev(at);
        if (entry->shown) {
            // Steps over the shown entry, so the next turn looks at the one used more recently.
            at = entry;
        } else {
            Drop(entry);
        }
    }
}

void PictureCache::Drop(std::list<Entry>::iterator entry) {
    if (!entry->shown) bytes_ -= BytesOf(entry->picture);
    index_.erase(entry->key);
    order_.erase(entry);
}

}  // namespace toolkit
