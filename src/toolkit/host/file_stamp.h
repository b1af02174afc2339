#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace toolkit {

// What tells one state of a regular file from another without reading it: the same file,
// unchanged, has the same stamp. The change time is in it because a rewrite that puts the
// modification time back (a copy that keeps times, a tag editor's "keep date") cannot put it
// back; another file renamed over it has another inode.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at a path in the program's own form, or nullopt when there is
// none there (or no drive holds the path). Links are followed.
std::optional<FileStamp> StampOf(const std::string& path);
// The same for a path of the host's own, which reads no drive table (any thread may ask).
std::optional<FileStamp> StampOfHost(const std::filesystem::path& hostPath);
// The stamp of the regular file open on this descriptor, or nullopt for anything else.
std::optional<FileStamp> StampOfOpen(int descriptor);

}  // namespace toolkit
