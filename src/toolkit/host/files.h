#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// Files by the program's own paths ("C:\a\b.dat"). Failures are Error with a description for the
// user.

// The whole file, or nullopt when there is no file at that path. Only a regular file is read: a
// named pipe, a device or a folder is an error, found without waiting for anyone to write to it.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's contents. A file the user may not write is left as it is (an error), and so
// is anything but a regular file; a symbolic link is followed to the file it names. Where the
// folder lets a new file be made, the bytes go to a temporary file beside it that takes the old
// one's name only once they are all on disk; where it does not, a file the user may write is
// written in place, and a failure puts its old bytes back. Either way a failure never leaves a
// shortened file.
void ReplaceFile(const std::string& path, std::string_view bytes);

// Makes the folder and any missing folders above it, readable by the user alone.
void CreateFolders(const std::string& path);

}  // namespace toolkit
