/*
 * Keeps texts in insertion order in a vector and finds them by a linear search over case-folded
 * keys. The folded key is stored with each item, so a search folds just the key it is given.
 */
#include "toolkit/collection.h"

#include <algorithm>

#include "toolkit/error.h"
#include "toolkit/qt_text.h"

namespace toolkit {

std::string Collection::FoldKey(const std::string& key) {
    return FromQString(ToQString(key).toCaseFolded());
}

const std::string& Collection::Item(int position) const {
    if (position < 1 || position > Count()) {
        throw Error("インデックスが有効範囲にありません。");
    }
    return items_[static_cast<size_t>(position - 1)].item;
}

bool Collection::Contains(const std::string& key) const {
    const std::string folded = FoldKey(key);
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Entry& e) { return e.folded == folded; });
}

bool Collection::Add(const std::string& item, const std::string& key) {
    if (Contains(key)) return false;
    items_.push_back({item, FoldKey(key)});
    return true;
}

bool Collection::Remove(const std::string& key) {
    const std::string folded = FoldKey(key);
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const Entry& e) { return e.folded == folded; });
    if (it == items_.end()) return false;
    // Later entries move down one position, and references obtained from Item before this may no
    // longer be valid.
    items_.erase(it);
    return true;
}

}  // namespace toolkit
