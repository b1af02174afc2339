#pragma once

#include <string>

namespace toolkit {

// An advisory lock that the copies of the program running at once take in turn, held while the
// object lives, so that their saves of one file never interleave. It is taken on the folder that
// holds the file: the file itself is replaced by a rename on every save (a lock on it would stay
// with the old one) and may not exist yet. Waits for another copy's save; throws Error when one
// holds the lock past any save's length. A file system without locks is not locked.
class FileLock {
  public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace toolkit
