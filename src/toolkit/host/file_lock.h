#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "toolkit/host/error.h"

namespace toolkit {

// Another copy holds the lock past the patience given.
class LockHeld : public Error {
  public:
    using Error::Error;
};

// An advisory lock that the copies of the program running at once take in turn, held while the
// object lives, so that their saves of one file never interleave. It is taken on the folder that
// holds the file: the file itself is replaced by a rename on every save (a lock on it would stay
// with the old one) and may not exist yet. Waits for another copy's save, running `whileWaiting`
// between tries; throws LockHeld when one holds the lock past `patience` (0: one try). A file
// system without locks is not locked.
class FileLock {
  public:
    // Far longer than a save of the largest list takes.
    static constexpr std::chrono::milliseconds kPatience{15'000};

    explicit FileLock(const std::string& path, std::chrono::milliseconds patience = kPatience,
                      const std::function<void()>& whileWaiting = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace toolkit
