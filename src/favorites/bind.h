#pragma once

#include "module/windows.h"

namespace favorites {

// Connects this folder's handlers to the windows' events; the favorites file lies in the
// executable's folder.
void Bind(app::Windows& windows);

}  // namespace favorites
