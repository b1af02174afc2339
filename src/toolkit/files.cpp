/*
 * Reads and replaces whole files with POSIX calls on the path that HostPath returns. ReplaceFile
 * fills a TemporaryFile, renames it over the target and then syncs the folder; until the rename
 * the target's contents are untouched, and a failure makes the destructor remove the temporary
 * file. System error codes travel as plain integers until Fail turns them into an Error with the
 * text from Describe.
 */
#include "toolkit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "toolkit/drives.h"
#include "toolkit/error.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

std::string Describe(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "アクセスが拒否されました。";
        case EROFS:
            return "書き込み禁止のドライブです。";
        case ENOSPC:
        case EDQUOT:
            return "ディスクの空き容量が不足しています。";
        case ENOENT:
        case ENOTDIR:
            return "パスが見つかりません。";
        case EFBIG:
            return "ファイルが大きすぎます。";
        case EISDIR:
            return "ファイルではなくフォルダです。";
        case EIO:
            return "デバイス I/O エラーです。";
        case ENAMETOOLONG:
            return "パスが長すぎます。";
        default:
            return "ファイルにアクセスできません (エラー番号 " + std::to_string(error) + ")。";
    }
}

// Callers pass errno straight after the failing call, before another call can change it.
[[noreturn]] void Fail(int error) { throw Error(Describe(error)); }

// Owns one descriptor and accepts -1 for a failed open. Copying is deleted because two owners
// would close the same number twice, and it may be in use again by then.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Returns 0 or an error code. write may take only part: if it takes 4096 of 10000 bytes, the next
// round offers the remaining 5904. An interrupted call is simply repeated.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A rename changes the folder's entries, which syncing the file alone does not force to disk.
int SyncFolder(const fs::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return errno;
    // Some file systems cannot sync a folder at all; the rename itself has still happened.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
    return 0;
}

// Removes the temporary file unless the rename has taken it.
class TemporaryFile {
  public:
    explicit TemporaryFile(const fs::path& target) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Staying in the target's folder keeps the later rename within one folder. O_EXCL
            // refuses a name already taken, and then another random number is tried, up to 100
            // times; other errors end the loop at once.
            path_ = target.parent_path() /
                    ("." + target.filename().string() + "." + std::to_string(random()) + ".tmp");
            // The mode is the one a newly created file gets (0666 less the umask).
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        // Throwing from the constructor means the destructor does not run, so a file of that name
        // belonging to someone else is not unlinked.
        if (fd_ < 0) Fail(errno);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Get() const { return fd_; }
    const fs::path& Path() const { return path_; }
    // A write error that the disk reports late may only show here.
    int Close() {
        const int result = ::close(fd_);
        // Cleared even when close fails, so that the destructor does not close the number a second
        // time.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void Release() { path_.clear(); }

  private:
    fs::path path_;
    int fd_ = -1;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const fs::path host = HostPath(path);
    Descriptor file(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        // A file standing where a folder is expected also counts as "no file". An unknown drive
        // does not: HostPath has already thrown.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        Fail(errno);
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        // Opening a folder for reading succeeds on Linux, so a folder is reported here, as EISDIR.
        // A short read is not the end of the file; only a count of 0 is.
        if (count < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    const fs::path host = HostPath(path);
    TemporaryFile temporary(host);
    // The old file's permissions carry over.
    struct stat old;
    // The mask drops the file type bits: 0100644 becomes 0644. With no old file, the creation mode
    // stays.
    if (::stat(host.c_str(), &old) == 0) ::fchmod(temporary.Get(), old.st_mode & 07777);
    if (const int error = WriteAll(temporary.Get(), bytes)) Fail(error);
    // The data must be on disk before the rename, or a crash could leave the name on incomplete
    // contents.
    if (::fsync(temporary.Get()) != 0) Fail(errno);
    if (const int error = temporary.Close()) Fail(error);
    if (::rename(temporary.Path().c_str(), host.c_str()) != 0) Fail(errno);
    temporary.Release();
    // An Error from here comes after the rename, so the new contents are already in place.
    if (const int error = SyncFolder(host.parent_path())) Fail(error);
}

}  // namespace toolkit
