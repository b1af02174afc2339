#include "toolkit/host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "host/internal/write_faults.h"
#include "toolkit/host/drives.h"

namespace toolkit {

namespace {
constexpr auto kPoll = std::chrono::milliseconds(10);

std::chrono::milliseconds& PatienceLimit() {
    static std::chrono::milliseconds limit = FileLock::kPatience;
    return limit;
}
}  // namespace

namespace faults {
void SetLockPatience(std::chrono::milliseconds patience) { PatienceLimit() = patience; }
}  // namespace faults

FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience,
                   const std::function<void()>& whileWaiting) {
    const auto host = Drives().ToHost(path);
    if (!host) return;  // the save that follows says why
    const std::filesystem::path folder = host->parent_path();
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Polled rather than blocking, so that a copy stopped while it holds the lock cannot hold
    // this one for good, and so that the caller can go on between tries.
    const auto deadline = std::chrono::steady_clock::now() + std::min(patience, PatienceLimit());
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            fd_ = -1;
            throw LockHeld("ほかのプログラムがファイルを使用中です。");
        }
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(kPoll);
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

}  // namespace toolkit
