#pragma once

#include <string>

#include "module/windows.h"

namespace thumbs {

// Fills the six buttons for the scroll bar's value: button i shows image i + 2 * value + 1
// with its file's shortened name, buttons past the last thumbnail are hidden.
void ShowThumbnails(const app::Windows& windows);

// A name of at most 10 characters as it is; a longer one cut to 10 and "..." added.
std::string ShortName(const std::string& name);

// A thumbnail's click: selects its file, which opens it in the viewer, and centres it again.
void Command1_Click(const app::Windows& windows, int index);

}  // namespace thumbs
