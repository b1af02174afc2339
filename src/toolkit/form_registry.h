#pragma once

// Inside the toolkit only: counts loaded forms, so the program ends with the last one.
namespace toolkit::FormRegistry {
void Loaded();
void Unloaded();
int LoadedCount();
// Whether Application::Run's loop is running, the one the last unload ends.
void SetRunning(bool running);
}  // namespace toolkit::FormRegistry
