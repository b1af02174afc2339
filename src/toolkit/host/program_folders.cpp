/*
 * Works out the program's folders from the running system and tells whether the program was
 * started from an installed copy. FromHost gathers them from the /proc link, the build's bin
 * folders and the environment. The folders in use belong to the current Host, which the two free
 * functions at the end pass on to.
 */
#include "toolkit/host/program_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/internal/metadata.h"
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
    // Without either variable the home folder comes from the user database, and from "/" if that
    // has no entry.
    if (auto home = AbsoluteFromEnvironment("HOME")) return *home / ".config";
    passwd entry{};
    passwd* user = nullptr;
    std::vector<char> buffer(16384);
    ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &user);
    return fs::path(user && user->pw_dir ? user->pw_dir : "/") / ".config";
}

}  // namespace

bool StartedFromInstallFolder(const ProgramFolders& folders) {
    return std::any_of(folders.installed.begin(), folders.installed.end(),
                       [&](const fs::path& folder) {
                           std::error_code ignored;
                           // Compares the folders themselves, not their spelling, so a symlinked
                           // path matches too. A folder that does not exist counts as no match
                           // instead of throwing.
                           return fs::equivalent(folder, folders.executable, ignored);
                       });
}

ProgramFolders ProgramFolders::FromHost() {
    ProgramFolders folders;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the working folder stands in.
    folders.executable = error ? fs::current_path(error) : executable.parent_path();
    for (const char* folder : {metadata::kInstallBinFolder, metadata::kPackageBinFolder}) {
        // Both constants may name the same folder, which is then listed once.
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

}  // namespace toolkit
