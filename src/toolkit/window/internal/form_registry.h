#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// Counts loaded forms, so the program ends with the last one.
namespace toolkit::FormRegistry {
void Loaded();
void Unloaded();
int LoadedCount();
// Whether Application::Run's loop is running, the one the last unload ends.
void SetRunning(bool running);
}  // namespace toolkit::FormRegistry
