#include "toolkit/host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"

namespace toolkit {

namespace {
// Far longer than a save of the largest list takes.
constexpr auto kPatience = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::milliseconds(10);
}  // namespace

FileLock::FileLock(const std::string& path) {
    const auto host = Drives().ToHost(path);
    if (!host) return;  // the save that follows says why
    const std::filesystem::path folder = host->parent_path();
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Polled rather than blocking, so that a copy stopped while it holds the lock cannot hold
    // this one for good.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::close(fd_);
            fd_ = -1;
            throw Error("ほかのプログラムがファイルを使用中です。");
        }
        std::this_thread::sleep_for(kPoll);
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

}  // namespace toolkit
