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

// Where the program keeps a file of its own, such as "add.dat", in the program's form. Beside the
// executable wherever that can work: the file there, or else the folder, is writable. Otherwise,
// and always for a program started from the folder it was installed to, in the user's settings
// folder.
struct OwnFilePlace {
    std::string folder;       // where the file is read at start-up and written at shutdown
    bool userFolder = false;  // the user's settings folder, made on the first save
    // While the user has no file of their own, the one beside the executable (which a
    // distribution may ship) is the starting point.
    std::optional<std::string> startingFolder = std::nullopt;
};
OwnFilePlace PlaceOwnFile(const std::string& name);

}  // namespace toolkit
