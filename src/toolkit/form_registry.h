#pragma once

// Inside the toolkit only: counts loaded forms, so the program ends with the last one.
namespace toolkit::FormRegistry {
void Loaded();
void Unloaded();
int LoadedCount();
}  // namespace toolkit::FormRegistry
