#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixtures.h"

extern char** environ;

namespace testsupport {

// A folder served through FUSE by a daemon that stops answering on cue (stalling_fs.py beside
// this file): reads of a file whose name starts with "stall" never answer, and after Stall() no
// request does until Resume(). Mounted() is false where FUSE cannot mount here (no /dev/fuse,
// no fusepy), and a test then skips.
class StallingMedium {
  public:
    // Serves the files of `source` at `mountpoint`, an empty folder.
    StallingMedium(std::filesystem::path source, std::filesystem::path mountpoint)
        : source_(std::move(source)), mountpoint_(std::move(mountpoint)) {
        flag_ = flags_.Path() / "stall";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) return;
        const std::string script = ORVINDEL_STALLING_FS;
        std::vector<std::string> args = {"/usr/bin/python3", script, source_.string(),
                                         mountpoint_.string(), flag_.string()};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&daemon_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            daemon_ = 0;
            return;
        }
        mounted_ =
            WaitUntil([this] { return OnItsOwnDevice() || DaemonGone(); }) && OnItsOwnDevice();
    }
    ~StallingMedium() {
        Resume();
        if (mounted_ && ::umount2(mountpoint_.c_str(), MNT_DETACH) != 0) {
            const std::string command = "fusermount3 -u -z '" + mountpoint_.string() + "'";
            [[maybe_unused]] const int status = std::system(command.c_str());
        }
        // Requests still waiting on it (a read of a "stall" file) fail once it is gone.
        if (daemon_ > 0) {
            ::kill(daemon_, SIGKILL);
            ::waitpid(daemon_, nullptr, 0);
        }
    }
    StallingMedium(const StallingMedium&) = delete;
    StallingMedium& operator=(const StallingMedium&) = delete;

    bool Mounted() const { return mounted_; }
    // Ends the daemon and leaves its mount: every request fails from now on, as a medium pulled
    // out does (the kernel says its endpoint is not connected).
    void Pull() {
        if (daemon_ <= 0) return;
        ::kill(daemon_, SIGKILL);
        ::waitpid(daemon_, nullptr, 0);
        daemon_ = 0;
    }
    void Stall() { std::ofstream{flag_}; }
    void Resume() {
        std::error_code ignored;
        std::filesystem::remove(flag_, ignored);
    }

  private:
    bool OnItsOwnDevice() const {
        struct stat here {
        }, above{};
        return ::stat(mountpoint_.c_str(), &here) == 0 &&
               ::stat(mountpoint_.parent_path().c_str(), &above) == 0 &&
               here.st_dev != above.st_dev;
    }
    bool DaemonGone() {
        return daemon_ <= 0 || ::waitpid(daemon_, nullptr, WNOHANG) == daemon_ ? (daemon_ = 0, true)
                                                                               : false;
    }

    std::filesystem::path source_;
    std::filesystem::path mountpoint_;
    TempFolder flags_;
    std::filesystem::path flag_;
    pid_t daemon_ = 0;
    bool mounted_ = false;
};

}  // namespace testsupport
