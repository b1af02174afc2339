#include "toolkit/host/file_stamp.h"

#include <sys/stat.h>

#include <exception>

#include "toolkit/host/drives.h"

namespace toolkit {

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::optional<FileStamp> StampFrom(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modifiedNanoseconds = Nanoseconds(status.st_mtim);
    stamp.changedNanoseconds = Nanoseconds(status.st_ctim);
    return stamp;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    std::optional<std::filesystem::path> host;
    try {
        host = Drives().ToHost(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!host) return std::nullopt;
    return StampOfHost(*host);
}

std::optional<FileStamp> StampOfHost(const std::filesystem::path& hostPath) {
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0) return std::nullopt;
    return StampFrom(status);
}

std::optional<FileStamp> StampOfOpen(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return StampFrom(status);
}

}  // namespace toolkit
