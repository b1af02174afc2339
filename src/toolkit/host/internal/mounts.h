#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/host/drives.h"

namespace toolkit {

// The mounts of a mountinfo text (the kernel's /proc/self/mountinfo) that hold a volume of their
// own and can be reached: the root, each file system of a device (a disk, a stick, a
// loop-mounted image) and each network share. A bind mount of a folder, a pseudo file system
// (tmpfs, proc, overlay, ...) and a mount hidden under a later one hold none. The labels are
// left empty; lines that are not mountinfo's are passed over.
std::vector<Volume> VolumesInMountInfo(std::string_view mountinfo);

// Asks a mounted volume for its label: "" for none, nullopt when it answers that it cannot be
// read. It may not return for as long as the volume does not answer: forever, for a share
// whose server has gone. What it holds must outlive every call still waiting.
using VolumeQuestion = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Reads the host's volumes without ever waiting past a deadline for one of them: each volume is
// asked on a thread of its own, and one that has not answered by the deadline is not ready. A
// question that never returns leaves its thread behind, which owns all it touches; the volume is
// not asked again while it waits, and counts as not ready at once.
class VolumeProber {
  public:
    VolumeProber(VolumeQuestion ask, std::chrono::milliseconds deadline,
                 std::function<std::string()> mountInfo);
    ~VolumeProber();
    VolumeProber(const VolumeProber&) = delete;
    VolumeProber& operator=(const VolumeProber&) = delete;

    // The volumes mounted now, those that become drives asked for their labels.
    std::vector<Volume> Volumes();

    // The real questions: the kernel's mount table, a volume's state through stat and statfs in
    // a child process (which a share that has gone holds in the kernel, in the thread's place),
    // then its label.
    static std::shared_ptr<VolumeProber> OfHost();

  private:
    struct Question;
    VolumeQuestion ask_;
    std::chrono::milliseconds deadline_;
    std::function<std::string()> mountInfo_;
    std::map<std::string, std::shared_ptr<Question>> unanswered_;
};

}  // namespace toolkit
