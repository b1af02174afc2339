#pragma once

#include <string>

#include "toolkit/picture/picture.h"

namespace toolkit {

// A picture compiled into the executable, by its file name (such as "orvindel-icon.png"). Throws
// Error when no picture of that name is embedded.
Picture ResourcePicture(const std::string& name);

}  // namespace toolkit
