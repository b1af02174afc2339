#pragma once

#include <string>

#include "app/windows.h"

namespace favorites {

// Connects this folder's handlers to the windows' events; the favorites file lies in the
// executable's folder.
void Bind(app::Windows& windows);
// The same with the favorites file in another folder (program form), for tests.
void Bind(app::Windows& windows, const std::string& bookMarkFolder);

}  // namespace favorites
