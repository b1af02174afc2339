#include "toolkit/host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <filesystem>

#include "host/internal/paths.h"
#include "host/internal/qt_text.h"
#include "host/internal/write_faults.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

const char* const kNotRegular = "通常のファイルではありません。";

int& InPlaceWriteError() {
    static int error = 0;
    return error;
}

}  // namespace

std::string DescribeError(int error) {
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
        case ELOOP:
            return "リンクが循環しています。";
        default:
            return "ファイルにアクセスできません (エラー番号 " + std::to_string(error) + ")。";
    }
}

namespace faults {
void SetInPlaceWriteError(int error) { InPlaceWriteError() = error; }
}  // namespace faults

namespace {

[[noreturn]] void Fail(int error) { throw Error(DescribeError(error)); }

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

// Anything but a regular file is refused by its type, read from the opened descriptor so that
// what was checked is what is read.
void RequireRegular(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0) Fail(errno);
    if (S_ISDIR(status.st_mode)) Fail(EISDIR);
    if (!S_ISREG(status.st_mode)) throw Error(kNotRegular);
}

std::string ReadAll(int fd) {
    struct stat status;
    std::string bytes;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

// The file a chain of symbolic links ends at, as QSaveFile follows it, whether it exists or not.
fs::path FinalTarget(fs::path path) {
    std::error_code error;
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++depth) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Whether this process may make files in the folder. AT_EACCESS asks with the rights in effect,
// the ones every open() is judged by.
int FolderWriteError(const fs::path& folder) {
    const fs::path checked = folder.empty() ? fs::path(".") : folder;
    return ::faccessat(AT_FDCWD, checked.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The old bytes of a file written in place, put back when the new ones could not all be written;
// whether they are all on disk again.
bool PutBack(const fs::path& target, const std::string& old) {
    if (InPlaceWriteError() != 0) return false;
    QFile file(QFile::decodeName(target.c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return false;
    }
    return file.write(old.data(), static_cast<qint64>(old.size())) ==
               static_cast<qint64>(old.size()) &&
           (::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP);
}

void RemoveCopy(const std::string& copy) {
    std::error_code ignored;
    if (const auto host = Drives().ToHost(copy)) fs::remove(*host, ignored);
}

// What a write in place keeps of the file it writes over.
struct OldBytes {
    std::string bytes;
    bool copyMade = false;  // by this write, rather than one that did not finish
};

// A write in place that failed: the old bytes go back, or the file may be damaged. A copy made
// by an earlier write stays: the bytes put back may be what that write left.
[[noreturn]] void FailInPlace(const fs::path& target, const OldBytes& old, const std::string& copy,
                              const std::string& description) {
    if (!PutBack(target, old.bytes)) throw DamagedFile(description, copy);
    if (old.copyMade) RemoveCopy(copy);
    throw Error(description);
}

// Qt's file errors are coarse; the error number of the failing call says what the user can do.
[[noreturn]] void FailSave(const QFileDevice& file, int error) {
    if (error != 0) Fail(error);
    throw Error("ファイルにアクセスできません (" + FromQString(file.errorString()) + ")。");
}

// Whether the file must be written in place; fails where it may not be written at all. Opening
// for writing, without truncating, asks the kernel whether the user may write the file;
// O_NONBLOCK keeps a named pipe from holding the program.
bool ProbeTarget(const fs::path& target) {
    bool exists = false;
    {
        Descriptor probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (probe.Get() >= 0) {
            RequireRegular(probe.Get());
            // Root may open any file for writing; a file without a write bit is read-only for
            // every user alike.
            struct stat status;
            if (::fstat(probe.Get(), &status) != 0) Fail(errno);
            if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) Fail(EACCES);
            exists = true;
        } else if (errno == ENXIO) {
            throw Error(kNotRegular);  // a named pipe or a socket that no one reads
        } else if (errno != ENOENT) {
            Fail(errno);
        }
    }
    const int folderError = FolderWriteError(target.parent_path());
    // A folder the user may not add files to still lets a writable file be written in place.
    const bool inPlace = exists && (folderError == EACCES || folderError == EPERM);
    if (folderError != 0 && !inPlace) Fail(folderError);
    return inPlace;
}

// The bytes of a file about to be written in place, to be put back should the write fail
// halfway, and saved at `copy` when it is given and holds no copy yet; a file that cannot be read
// back is not written over.
OldBytes KeepOldBytes(const fs::path& target, const std::string& copy) {
    Descriptor reading(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (reading.Get() < 0) Fail(errno);
    RequireRegular(reading.Get());
    OldBytes old{ReadAll(reading.Get())};
    std::error_code ignored;
    const auto kept = copy.empty() ? std::nullopt : Drives().ToHost(copy);
    if (!copy.empty() && !(kept && fs::exists(*kept, ignored))) {
        try {
            CreateFolders(paths::Parent(copy));
            ReplaceFile(copy, old.bytes);
            old.copyMade = true;
        } catch (const Error& error) {
            throw Error("書き込む前の内容のコピーを保存できないため、書き込みませんでした。\r\n" +
                        copy + "\r\n" + error.Description());
        }
    }
    return old;
}

// The error number of writing all the bytes to the opened file and flushing them to the disk; 0
// when they are there.
int WriteAll(QSaveFile& file, std::string_view bytes, bool inPlace) {
    if (inPlace && InPlaceWriteError() != 0) return InPlaceWriteError();
    errno = 0;
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) return errno == 0 ? EIO : errno;
    // A disk that fills up late, or a network drive, may only report it here.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
    return 0;
}

void WriteAndCommit(const fs::path& host, const fs::path& target, std::string_view bytes,
                    bool inPlace, const OldBytes& old, const std::string& copy) {
    QSaveFile file(QFile::decodeName(host.c_str()));
    file.setDirectWriteFallback(inPlace);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) FailSave(file, errno);
    if (const int error = WriteAll(file, bytes, inPlace); error != 0) {
        file.cancelWriting();
        (void)file.commit();
        if (inPlace) FailInPlace(target, old, copy, DescribeError(error));
        Fail(error);
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        if (inPlace) {
            FailInPlace(target, old, copy,
                        error != 0 ? DescribeError(error)
                                   : "ファイルにアクセスできません (" +
                                         FromQString(file.errorString()) + ")。");
        }
        FailSave(file, error);
    }
    if (!copy.empty()) RemoveCopy(copy);
}

void MakeFolders(const fs::path& folder) {
    std::error_code ignored;
    if (folder.empty() || fs::is_directory(folder, ignored)) return;
    if (folder.has_relative_path()) MakeFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) Fail(errno);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const fs::path host = HostPath(path);
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    Descriptor file(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        Fail(errno);
    }
    RequireRegular(file.Get());
    return ReadAll(file.Get());
}

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& copy) {
    const fs::path host = HostPath(path);
    const fs::path target = FinalTarget(host);
    const bool inPlace = ProbeTarget(target);
    const OldBytes old = inPlace ? KeepOldBytes(target, copy) : OldBytes{};
    WriteAndCommit(host, target, bytes, inPlace, old, copy);
}

bool MayWrite(const std::string& path) {
    const auto host = Drives().ToHost(path);
    return host && ::faccessat(AT_FDCWD, host->c_str(), W_OK, AT_EACCESS) == 0;
}

bool IsFolder(const std::string& path) {
    const auto host = Drives().ToHost(path);
    std::error_code ignored;
    return host && fs::is_directory(*host, ignored);
}

void CreateFolders(const std::string& path) { MakeFolders(HostPath(path)); }

}  // namespace toolkit
