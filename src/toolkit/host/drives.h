#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// A mounted file system: where it is mounted, its label ("KINGSTON") or "", and whether it
// answered when it was last asked (a share whose server has gone does not).
struct Volume {
    std::filesystem::path mountPoint;
    std::string label;
    bool ready = true;
};

class VolumeProber;

// The program's paths keep the drive-letter form ("C:\Photos"). This table maps each letter to a
// host folder; only the toolkit ever sees host paths.
class DriveTable {
  public:
    // C: is "/", then each volume mounted under /media, /run/media and /mnt gets the next letter
    // from D: in the order of its mount point.
    static DriveTable FromVolumes(const std::vector<Volume>& volumes);
    // The host's volumes, each asked with a deadline; the folder list starts in the working
    // folder.
    static DriveTable FromHost();
    // The same, with the volumes read and asked by `prober`, which each later look reuses.
    static DriveTable FromHost(std::shared_ptr<VolumeProber> prober);

    // The table for the volumes mounted now: each volume still there keeps its letter, so that
    // the paths shown stay right; a volume gone frees its letter, and each new one takes the
    // first free letter from D:, in the order of its mount point.
    DriveTable WithVolumes(const std::vector<Volume>& volumes) const;
    // Whether the table follows the host's mounts, and so has volumes to read again.
    bool FollowsHost() const { return prober_ != nullptr; }
    // The table for the host's volumes as they are now; a table that does not follow the host
    // comes back as it is.
    DriveTable Reread() const;

    // `ready` false plays a volume that does not answer.
    void Add(char letter, const std::filesystem::path& root, const std::string& label = {},
             bool ready = true);
    void SetStartFolder(const std::string& windowsPath) { startFolder_ = windowsPath; }

    std::vector<char> Letters() const;
    // The host folder of the drive; nullopt when the letter is not in the table or its volume
    // did not answer, so that nobody waits on it.
    std::optional<std::filesystem::path> Root(char letter) const;
    // Where the drive's volume is mounted, whether it answered or not.
    std::optional<std::filesystem::path> MountPoint(char letter) const;
    std::string Label(char letter) const;  // "" when the volume has none
    const std::string& StartFolder() const { return startFolder_; }

    // "D:\a\b" -> host path; nullopt when the drive has no Root() or the form is wrong.
    std::optional<std::filesystem::path> ToHost(const std::string& windowsPath) const;
    // host path -> "D:\a\b" under the drive with the longest matching root; nullopt when no drive
    // holds it or a name in it holds a "\".
    std::optional<std::string> ToWindows(const std::filesystem::path& host) const;

  private:
    struct Drive {
        std::filesystem::path root;
        std::string label;
        bool ready = true;
    };
    const Drive* Find(char letter) const;
    std::map<char, Drive> drives_;
    std::string startFolder_;
    std::shared_ptr<VolumeProber> prober_;
};

// The table every control and loader uses, the current Host's (toolkit/host/host.h): the
// host's own, read on first use, unless a test installs its own.
void InstallDriveTable(DriveTable table);
const DriveTable& Drives();
// Reads the host's volumes again; a table a test installed stays as it is.
void RereadDrives();

// Host path of a path in the program's form; throws Error when no drive holds it.
std::filesystem::path HostPath(const std::string& windowsPath);

}  // namespace toolkit
