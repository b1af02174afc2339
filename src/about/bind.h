#pragma once

#include "module/windows.h"

namespace about {

// Connects this folder's handlers to the windows' events.
void Bind(app::Windows windows);

}  // namespace about
