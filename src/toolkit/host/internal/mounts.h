#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <string_view>
#include <vector>

#include "toolkit/host/drives.h"

namespace toolkit {

// The mounts of a mountinfo text (the kernel's /proc/self/mountinfo) that hold a volume of their
// own: the root, each file system of a device (a disk, a stick, a loop-mounted image) and each
// network share. A bind mount of a folder and a pseudo file system (tmpfs, proc, overlay, ...)
// hold none. The labels are left empty; lines that are not mountinfo's are passed over.
std::vector<Volume> VolumesInMountInfo(std::string_view mountinfo);

}  // namespace toolkit
