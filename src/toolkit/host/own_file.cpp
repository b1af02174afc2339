#include "toolkit/host/own_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "metadata.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/host.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

// XDG variables count only when they hold an absolute path; anything else is as if unset.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

fs::path UserConfigFolder() {
    if (auto config = AbsoluteFromEnvironment("XDG_CONFIG_HOME")) return *config;
    if (auto home = AbsoluteFromEnvironment("HOME")) return *home / ".config";
    passwd entry{};
    passwd* user = nullptr;
    // The entry's strings lie in this buffer, so the path must be built before it goes. On a
    // failed lookup or an unknown user, user stays null and the result is "/.config".
    std::vector<char> buffer(16384);
    ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &user);
    return fs::path(user && user->pw_dir ? user->pw_dir : "/") / ".config";
}

// Asked with the rights in effect, the ones every open() is judged by.
bool MayWrite(const fs::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool StartedFromInstallFolder(const ProgramFolders& folders) {
    return std::any_of(folders.installed.begin(), folders.installed.end(),
                       [&](const fs::path& folder) {
                           std::error_code ignored;
                           // Compares the folders themselves, not their spelling, so a symbolic
                           // link to one matches. With the error code given, a folder that does
                           // not exist counts as no match instead of throwing.
                           return fs::equivalent(folder, folders.executable, ignored);
                       });
}

// The executable's folder in the program's form.
std::string ExecutableFolder(const ProgramFolders& folders) {
    return Drives().ToWindows(folders.executable).value_or("C:\\");
}

}  // namespace

ProgramFolders ProgramFolders::FromHost() {
    ProgramFolders folders;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // Without a readable link, the working folder stands in for the executable's.
    folders.executable = error ? fs::current_path(error) : executable.parent_path();
    for (const char* folder : {metadata::kInstallBinFolder, metadata::kPackageBinFolder}) {
        if (std::find(folders.installed.begin(), folders.installed.end(), folder) ==
            folders.installed.end()) {
            folders.installed.emplace_back(folder);
        }
    }
    folders.userConfig = UserConfigFolder();
    return folders;
}

void InstallProgramFolders(ProgramFolders folders) {
    Host::Current().InstallProgramFolders(std::move(folders));
}

const ProgramFolders& Folders() { return Host::Current().Folders(); }

OwnFilePlace PlaceOwnFile(const std::string& name) {
    const ProgramFolders& folders = Folders();
    // An installed program leaves its folder to the package manager, even when run by root.
    if (!StartedFromInstallFolder(folders) &&
        (MayWrite(folders.executable / name) || MayWrite(folders.executable))) {
        return {ExecutableFolder(folders), false, std::nullopt};
    }
    const fs::path own = folders.userConfig / "orvindel";
    // A home that the program's paths cannot name keeps the file beside the executable.
    const std::string beside = ExecutableFolder(folders);
    return {Drives().ToWindows(own).value_or(beside), true, beside};
}

}  // namespace toolkit
