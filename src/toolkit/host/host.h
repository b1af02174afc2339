#pragma once

#include <memory>

#include "toolkit/host/drives.h"
#include "toolkit/host/program_folders.h"

namespace toolkit {

// What the program knows of the machine it runs on: the drive table and the program's folders,
// each the host's own, read on first use, until one is installed in its place. The application
// owns one (toolkit::Application), and Drives() and Folders() reach it. Another one made while it
// lives, as a test makes its own, is the one in use until it goes; then the first is again, as
// it was.
class Host {
  public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const DriveTable& Drives();
    void InstallDriveTable(DriveTable table);
    const ProgramFolders& Folders();
    void InstallProgramFolders(ProgramFolders folders);

    // The one in use. There is one from the application's start to its end; a call outside that
    // time throws std::logic_error.
    static Host& Current();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace toolkit
