#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace toolkit {

// An ordered list of texts, each stored under a key. Keys compare without regard to letter case
// (Unicode case folding, so "Ａ" and "ａ" are one key as well as "A" and "a"), and at most one
// entry exists per key. Positions count from 1; removing an entry closes the gap.
class Collection {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Throws Error for a position outside 1 to Count().
    const std::string& Item(int position) const;
    // Appends; returns false and adds nothing when the key is present already.
    bool Add(const std::string& item, const std::string& key);
    bool Contains(const std::string& key) const;
    // Removes the entry with that key; returns false when there is none.
    bool Remove(const std::string& key);
    void Clear();

    // The texts from position 1 to the last.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The form two keys share when they differ only in letter case.
    static std::string FoldKey(const std::string& key);

  private:
    std::vector<std::string> items_;
    std::vector<std::string> keys_;            // folded, beside items_
    std::unordered_set<std::string> present_;  // the folded keys, so that a long list adds fast
};

}  // namespace toolkit
