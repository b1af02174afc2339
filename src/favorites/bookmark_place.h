#pragma once

#include <optional>
#include <string>

#include "toolkit/host/program_folders.h"

namespace favorites {

// Where "add.dat" lives, in the program's form.
struct BookmarkPlace {
    // Where the file is read at start-up and written; empty when neither the executable's folder
    // nor the user's settings folder can be named by the program's paths: then nothing is read or
    // written anywhere.
    std::string folder;
    bool userFolder = false;  // the user's settings folder, made on the first save
    // While the user has no file of their own, the one beside the executable (which a
    // distribution may ship) is the starting point.
    std::optional<std::string> startingFolder = std::nullopt;
    // Where the old list is kept before the file is written in place, which a failure could
    // leave damaged: the user's settings folder.
    std::optional<std::string> copyFolder = std::nullopt;
};

// Beside the executable wherever that can work: the file there, or else the folder, is writable.
// Otherwise, and always for a program started from the folder it was installed to, root
// included, in the user's settings folder; so too for an executable folder that the program's
// paths cannot name.
BookmarkPlace PlaceBookmarks(const toolkit::ProgramFolders& folders);

}  // namespace favorites
