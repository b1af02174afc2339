#pragma once

#include <string>

namespace testsupport {

// The example favorites file: C:\Photos and D:\画像, the second in code page 932, each line
// ending in CR LF; twenty bytes in all.
inline const std::string kExampleFavorites("C:\\Photos\r\nD:\\\x89\xE6\x91\x9C\r\n");

}  // namespace testsupport
