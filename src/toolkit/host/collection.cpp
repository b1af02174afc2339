/*
 * Keeps texts in order under unique, case-folded keys: items_ and keys_ run parallel by position,
 * and present_ holds the same folded keys to answer membership without a scan.
 */
#include "toolkit/host/collection.h"

#include <algorithm>

#include "host/internal/qt_text.h"
#include "toolkit/host/error.h"

namespace toolkit {

std::string Collection::FoldKey(const std::string& key) {
    return FromQString(ToQString(key).toCaseFolded());
}

const std::string& Collection::Item(int position) const {
    if (position < 1 || position > Count()) {
        throw Error("インデックスが有効範囲にありません。");
    }
    return items_[static_cast<size_t>(position - 1)];
}

bool Collection::Contains(const std::string& key) const { return present_.count(FoldKey(key)) > 0; }

bool Collection::Add(const std::string& item, const std::string& key) {
    std::string folded = FoldKey(key);
    // The insert is also the duplicate test: "ABC" after "abc" folds alike and changes nothing.
    if (!present_.insert(folded).second) return false;
    items_.push_back(item);
    keys_.push_back(std::move(folded));
    return true;
}

bool Collection::Remove(const std::string& key) {
    const std::string folded = FoldKey(key);
    if (present_.erase(folded) == 0) return false;
    // present_ held the key, so the search finds it; one index serves both lists, and later
    // entries move down a position.
    const auto at = std::find(keys_.begin(), keys_.end(), folded) - keys_.begin();
    items_.erase(items_.begin() + at);
    keys_.erase(keys_.begin() + at);
    return true;
}

void Collection::Clear() {
    items_.clear();
    keys_.clear();
    present_.clear();
}

}  // namespace toolkit
