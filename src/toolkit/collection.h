#pragma once

#include <string>
#include <vector>

namespace toolkit {

// An ordered list of texts, each stored under a key. Keys compare without regard to letter case
// (Unicode case folding), so at most one entry exists per folded key. Positions count from 1.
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
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The form two keys share when they differ only in letter case.
    static std::string FoldKey(const std::string& key);

private:
    struct Entry {
        std::string item;
        std::string folded;
        operator const std::string&() const { return item; }
    };
    std::vector<Entry> items_;
};

}  // namespace toolkit
