#include "favorites/bookmark_place.h"

#include "module/module.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/files.h"

namespace favorites {

namespace {
constexpr const char* kFileName = "add.dat";
constexpr const char* kOwnFolder = "orvindel";
}  // namespace

BookmarkPlace PlaceBookmarks(const toolkit::ProgramFolders& folders) {
    const std::optional<std::string> beside = toolkit::Drives().ToWindows(folders.executable);
    const std::optional<std::string> own =
        toolkit::Drives().ToWindows(folders.userConfig / kOwnFolder);
    // An installed program leaves its folder to the package manager, even when root runs it.
    if (beside && !toolkit::StartedFromInstallFolder(folders) &&
        (toolkit::MayWrite(app::JoinFolder(*beside) + kFileName) || toolkit::MayWrite(*beside))) {
        return {*beside, false, std::nullopt, own};
    }
    if (own) return {*own, true, beside, own};
    // A home that the program's paths cannot name keeps the file beside the executable.
    if (beside) return {*beside, false, std::nullopt, std::nullopt};
    return {};
}

}  // namespace favorites
