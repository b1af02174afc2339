#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// Files by the program's own paths ("C:\a\b.dat"). Failures are Error with a description for the
// user.

// The whole file, or nullopt when there is no file at that path.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file so that a crash, a full disk or a failed write at any point leaves either the
// old contents or the new ones, never a mixture: the bytes go to a temporary file in the same
// folder, reach the disk, and only then take the old file's name.
void ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace toolkit
