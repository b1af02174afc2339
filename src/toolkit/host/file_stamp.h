#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Stamps of host paths asked of a StampTaker, in the order asked.
struct StampAsk {
    std::vector<std::filesystem::path> paths;
    std::vector<std::optional<FileStamp>> stamps;  // once the taker has answered
};

// Takes stamps on a thread of its own, so that a medium that stops answering holds up that
// thread alone: the caller asks, then waits with a deadline and may give up. A thread left in a
// stat that never returns is left behind; should it return, it touches nothing of the caller's.
// Where no thread can start, Wait takes the stamps on the caller's thread.
class StampTaker {
  public:
    StampTaker();
    // Asks no more stamps of the thread; does not wait for it.
    ~StampTaker();
    StampTaker(const StampTaker&) = delete;
    StampTaker& operator=(const StampTaker&) = delete;

    std::shared_ptr<const StampAsk> Ask(std::vector<std::filesystem::path> hostPaths);
    // Whether the ask's stamps are in, waiting for them up to `most`.
    bool Wait(const std::shared_ptr<const StampAsk>& ask, std::chrono::milliseconds most);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace toolkit
