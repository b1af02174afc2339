#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace toolkit {

// What tells one state of a file from another without reading it: the same file, unchanged,
// has the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at a path in the program's own form, or nullopt when there
// is none there (or no drive holds the path). Links are followed.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace toolkit
