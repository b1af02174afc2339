#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// Where the program runs from, where an install puts it, and the user's settings folder, as host
// paths. The program takes the host's; a test installs its own.
struct ProgramFolders {
    std::filesystem::path executable;              // the executable's folder
    std::vector<std::filesystem::path> installed;  // bin folders an install puts it in
    std::filesystem::path userConfig;              // $XDG_CONFIG_HOME, else ~/.config
    static ProgramFolders FromHost();
};
// The current Host's (toolkit/host/host.h).
void InstallProgramFolders(ProgramFolders folders);
const ProgramFolders& Folders();

// Whether the program runs from a folder an install puts it in, which belongs to the package
// manager, not to the program.
bool StartedFromInstallFolder(const ProgramFolders& folders);

}  // namespace toolkit
