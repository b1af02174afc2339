#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/host/error.h"
#include "toolkit/host/file_stamp.h"

namespace toolkit {

// Files by the program's own paths ("C:\a\b.dat"). Failures are Error with a description for the
// user.

// The whole file, or nullopt when there is no file at that path. Only a regular file is read: a
// named pipe, a device or a folder is an error, found without waiting for anyone to write to it.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A file written in place whose old bytes could not be put back after a failed write: it may be
// damaged, and the old bytes are in the copy made before the write.
class DamagedFile : public Error {
  public:
    DamagedFile(const std::string& description, std::string copy)
        : Error(description), copy_(std::move(copy)) {}
    const std::string& Copy() const { return copy_; }

  private:
    std::string copy_;
};

// Replaces the file's contents. A file the user may not write is left as it is (an error), and so
// is a file without any write permission bit, whoever runs the program, and anything but a
// regular file; a symbolic link is followed to the file it names. Where the folder lets a new
// file be made, the bytes go to a temporary file beside it that takes the old one's name only
// once they are all on disk; where it does not, a file the user may write is written in place,
// and a failure puts its old bytes back. Before writing in place, the old bytes are saved at
// `copy` when it is given (the write is not attempted when they cannot be). A copy that is there
// already is kept as it is: it is what an earlier write that did not finish wrote over, and the
// file may hold less. The copy goes once the file is whole, however it was written: the caller
// writes at least what the copy holds. Should putting the old bytes back fail, the error is
// DamagedFile.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& copy = {});

// Whether this process may write the file, or the folder (make files in it), as the kernel
// judges an open() with the rights in effect; false when the path does not exist.
bool MayWrite(const std::string& path);

// Whether the path names a folder; false, never an error, when it cannot be looked at.
bool IsFolder(const std::string& path);

// The text the user is shown for an error number of a failed file operation.
std::string DescribeError(int error);

// Makes the folder and any missing folders above it, readable by the user alone.
void CreateFolders(const std::string& path);

}  // namespace toolkit
