#pragma once

#include "module/windows.h"
#include "thumbs/build_run.h"

namespace thumbs {

// Connects this folder's handlers to the windows' events; `run` is the build run's state, which
// the program owns.
void Bind(app::Windows windows, RunState& run);

}  // namespace thumbs
