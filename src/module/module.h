#pragma once

#include <cstdint>
#include <string>

#include "toolkit/host/collection.h"

namespace app {

// The state the windows share.
struct Module {
    std::string strDrive;  // the drive last entered without error
    std::int16_t intLastButton = 0;
    std::int16_t intThumbCount = 0;
    toolkit::Collection colBookMark;
};

// A folder path with "\" added, unless it ends in one already (a drive root such as D:\).
inline std::string JoinFolder(const std::string& folder) {
    if (!folder.empty() && folder.back() == '\\') return folder;
    return folder + "\\";
}

}  // namespace app
