/*
 * Translates the path to its host form, asks stat about it and copies the device, inode, size and
 * modification time into one comparable value.
 */
#include "toolkit/host/file_identity.h"

#include <sys/stat.h>

#include <exception>

#include "toolkit/host/drives.h"

namespace toolkit {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    std::string host;
    try {
        host = HostPath(path).string();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    struct stat about {};
    if (::stat(host.c_str(), &about) != 0 || !S_ISREG(about.st_mode)) return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(about.st_dev);
    identity.inode = static_cast<std::uint64_t>(about.st_ino);
    identity.size = static_cast<std::int64_t>(about.st_size);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. Widening before
    // the multiplication keeps it in 64 bits.
    identity.modifiedNanoseconds =
        static_cast<std::int64_t>(about.st_mtim.tv_sec) * 1000000000 + about.st_mtim.tv_nsec;
    return identity;
}

}  // namespace toolkit
