/*
 * Gives mounted volumes drive letters and translates paths between the two forms. The kernel's
 * mountinfo text is parsed into mounts, filtered to those with real files behind them, sorted by
 * mount point and then lettered, with the root folder always as C:. Translation is purely textual
 * and never asks whether a path exists. The free functions at the end work on the current Host's
 * table, which is replaced as a whole when the volumes are read again.
 */
#include "toolkit/host/drives.h"

#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "mounts.h"
#include "toolkit/host/error.h"
#include "toolkit/host/host.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

// Strictly below: "/media/usb" is under "/media", but "/media" itself and "/mediafiles" are not.
// The folder must come without a trailing slash, so "/" never matches here and callers treat it
// separately.
bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Normalizing keeps a trailing slash, so "/mnt/a/" would differ from "/mnt/a" in the comparisons;
// it is cut here, except from "/" itself.
std::string Folder(const fs::path& path) {
    std::string folder = path.lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Where the desktop mounts media and shares; a volume mounted there is a drive.
bool IsDriveFolder(const std::string& point) {
    return IsUnder(point, "/media") || IsUnder(point, "/run/media") || IsUnder(point, "/mnt");
}

// The volumes that get letters from D:, by mount point, each once; and the root's label.
struct Mounted {
    std::string rootLabel;
    std::vector<Volume> removable;
};
Mounted Sorted(const std::vector<Volume>& volumes) {
    Mounted mounted;
    for (const Volume& volume : volumes) {
        const std::string point = Folder(volume.mountPoint);
        if (point == "/") {
            mounted.rootLabel = volume.label;
        } else if (IsDriveFolder(point)) {
            mounted.removable.push_back({point, volume.label});
        }
    }
    auto& removable = mounted.removable;
    // Sorting puts equal mount points side by side, which std::unique needs to find them. Being
    // stable, it leaves the volume listed first as the one that is kept.
    std::stable_sort(removable.begin(), removable.end(), [](const Volume& a, const Volume& b) {
        return a.mountPoint.native() < b.mountPoint.native();
    });
    // A point mounted over again counts once.
    removable.erase(
        std::unique(removable.begin(), removable.end(),
                    [](const Volume& a, const Volume& b) { return a.mountPoint == b.mountPoint; }),
        removable.end());
    return mounted;
}

// One line of mountinfo: "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root
// rw", the optional fields before the "-" any in number.
struct Mount {
    std::string device;  // major:minor
    std::string root;    // the folder of the file system mounted here, "/" for all of it
    std::string point;
    std::string type;
    std::string source;
};

// mountinfo writes a space, a tab, a line break and a backslash in a name as \ooo.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three octal digits must follow: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. Any other
        // backslash is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<Mount> ParsedMountInfo(std::string_view text) {
    std::vector<Mount> mounts;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        std::string word;
        while (words >> word) fields.push_back(word);
        // In the sample line above, the "-" is field 7, so the type is field 8 and the source
        // field 9. Without a "-", the separator is the end, nothing follows it and the line is
        // skipped.
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        const auto before = separator - fields.begin();
        if (before < 6 || fields.end() - separator < 3) continue;
        mounts.push_back({fields[2], Unescaped(fields[3]), Unescaped(fields[4]), *(separator + 1),
                          Unescaped(*(separator + 2))});
    }
    return mounts;
}

// File systems that the kernel or a service makes up, with no medium behind them.
bool IsPseudo(const std::string& type) {
    static constexpr std::array<std::string_view, 24> kTypes = {
        "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",     "nsfs",        "overlay",  "proc",     "pstore",  "ramfs",
        "rpc_pipefs", "securityfs",  "sysfs",    "tmpfs",    "tracefs", "fuse.portal"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

bool IsNetworkShare(const std::string& type) {
    static constexpr std::array<std::string_view, 13> kTypes = {
        "nfs",  "nfs4",      "cifs",       "smb3",           "smbfs",       "9p",   "afs",
        "ceph", "glusterfs", "fuse.sshfs", "fuse.glusterfs", "fuse.rclone", "ncpfs"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

}  // namespace

std::vector<Volume> VolumesInMountInfo(std::string_view mountinfo) {
    const std::vector<Mount> mounts = ParsedMountInfo(mountinfo);
    std::map<std::string, int> mountsOfDevice;
    // Counted in a pass of its own, because the other mount of a device may come later in the list
    // than the folder bound from it.
    for (const Mount& mount : mounts) ++mountsOfDevice[mount.device];
    std::vector<Volume> volumes;
    for (const Mount& mount : mounts) {
        // A folder of a file system mounted elsewhere too: the same files under a second name.
        const bool folderBound = mount.root != "/" && mountsOfDevice[mount.device] > 1;
        const bool holdsVolume =
            !IsPseudo(mount.type) &&
            (IsNetworkShare(mount.type) || mount.source.compare(0, 5, "/dev/") == 0);
        // The root is taken whatever its type, even one listed as pseudo such as overlay. A folder
        // of a file system is still a volume when its device is mounted nowhere else. Labels stay
        // empty for the caller to fill in.
        if (Folder(mount.point) == "/" || (holdsVolume && !folderBound)) {
            volumes.push_back({mount.point, ""});
        }
    }
    return volumes;
}

// When mountinfo cannot be read, the text is empty and so is the list; a table made from it has C:
// alone.
std::vector<Volume> HostVolumes() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<Volume> volumes = VolumesInMountInfo(text.str());
    // The labels of the drives-to-be, as the disk's by-label links give them.
    for (Volume& volume : volumes) {
        const std::string point = Folder(volume.mountPoint);
        // The same test as in Sorted, which drops the other volumes, so no label is looked up for
        // them.
        if (point == "/" || IsDriveFolder(point)) {
            volume.label = QStorageInfo(QFile::decodeName(point.c_str())).name().toStdString();
        }
    }
    return volumes;
}

// An empty table has no letters to keep, so each volume counts as new and is lettered in order.
DriveTable DriveTable::FromVolumes(const std::vector<Volume>& volumes) {
    return DriveTable().WithVolumes(volumes);
}

DriveTable DriveTable::FromHost() {
    DriveTable table = FromVolumes(HostVolumes());
    table.fromHost_ = true;
    std::error_code ignored;
    const auto start = table.ToWindows(fs::current_path(ignored));
    // ToWindows gives nothing for a folder with a backslash in its name; the list then starts at
    // the top of C:.
    table.SetStartFolder(start.value_or("C:\\"));
    return table;
}

// Kept letters are entered before new ones are given out, so that a new volume cannot take a
// letter still in use. With D: on /media/a and E: on /media/b, losing a and gaining /media/c
// leaves b on E: and gives c the freed D:.
DriveTable DriveTable::WithVolumes(const std::vector<Volume>& volumes) const {
    const Mounted mounted = Sorted(volumes);
    DriveTable next;
    next.startFolder_ = startFolder_;
    next.fromHost_ = fromHost_;
    next.Add('C', "/", mounted.rootLabel);
    std::vector<const Volume*> fresh;
    for (const Volume& volume : mounted.removable) {
        const auto kept = std::find_if(drives_.begin(), drives_.end(), [&](const auto& entry) {
            // Sorted has already put the mount point through Folder, so both sides have the same
            // form and plain text comparison is enough.
            return entry.first != 'C' && Folder(entry.second.root) == volume.mountPoint.native();
        });
        if (kept != drives_.end()) {
            next.Add(kept->first, volume.mountPoint, volume.label);
        } else {
            fresh.push_back(&volume);
        }
    }
    char letter = 'D';
    for (const Volume* volume : fresh) {
        while (letter <= 'Z' && next.drives_.count(letter)) ++letter;
        // D: to Z: hold 23 volumes; those beyond that get no letter and are reached only through
        // C:.
        if (letter > 'Z') break;
        next.Add(letter, volume->mountPoint, volume->label);
    }
    return next;
}

// Letters are stored in upper case, as Find looks them up; adding one already present replaces its
// drive. The cast matters because toupper is undefined for negative char values.
void DriveTable::Add(char letter, const fs::path& root, const std::string& label) {
    drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = {
        root.lexically_normal(), label};
}

std::vector<char> DriveTable::Letters() const {
    std::vector<char> letters;
    for (const auto& [letter, drive] : drives_) letters.push_back(letter);
    return letters;
}

// The pointer leads into the map, so it must not outlive the table or a removal of the entry.
const DriveTable::Drive* DriveTable::Find(char letter) const {
    const auto it =
        drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    return it == drives_.end() ? nullptr : &it->second;
}

std::optional<fs::path> DriveTable::Root(char letter) const {
    const Drive* drive = Find(letter);
    if (!drive) return std::nullopt;
    return drive->root;
}

std::string DriveTable::Label(char letter) const {
    const Drive* drive = Find(letter);
    return drive ? drive->label : std::string();
}

std::optional<fs::path> DriveTable::ToHost(const std::string& windowsPath) const {
    if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
        return std::nullopt;
    }
    auto root = Root(windowsPath[0]);
    if (!root) return std::nullopt;
    fs::path host = *root;
    std::string rest = windowsPath.substr(2);
    size_t start = 0;
    // For "C:\Photos\a.jpg" the names are "", "Photos" and "a.jpg"; empty ones are skipped, so
    // doubled and trailing backslashes do no harm. "C:" alone gives the drive's root.
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string name = rest.substr(start, end - start);
        if (!name.empty() && name != ".") {
            if (name == "..") {
                // At the drive's root ".." stays put, so "D:\..\x" names the same path as "D:\x".
                if (host != *root) host = host.parent_path();
            } else if (name.find('/') != std::string::npos) {
                // The host would read a "/" inside a name as a separator and reach a different
                // file.
                return std::nullopt;
            } else {
                host /= name;
            }
        }
        start = end + 1;
    }
    return host;
}

std::optional<std::string> DriveTable::ToWindows(const fs::path& host) const {
    const std::string path = host.lexically_normal().string();
    // The drive whose root holds the path most closely.
    char letter = 0;
    std::string root;
    for (const auto& [each, drive] : drives_) {
        const std::string folder = Folder(drive.root);
        const bool holds = folder == "/" || path == folder || IsUnder(path, folder);
        // C: holds every absolute path, so length decides: for "/media/usb/a" the root
        // "/media/usb" beats "/".
        if (holds && (letter == 0 || folder.size() > root.size())) {
            letter = each;
            root = folder;
        }
    }
    if (letter == 0) return std::nullopt;
    // With that root, 10 characters long, the rest starts at 11 and is "a". When the path is the
    // root itself, 11 lies past its end; the limit keeps substr from throwing and the result is
    // "D:\".
    std::string rest =
        root == "/" ? path.substr(1) : path.substr(std::min(root.size() + 1, path.size()));
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // A backslash in a host name would come back from ToHost as two names, so such a path has no
    // program form.
    if (rest.find('\\') != std::string::npos) return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, letter) + ":\\" + rest;
}

void InstallDriveTable(DriveTable table) { Host::Current().InstallDriveTable(std::move(table)); }

const DriveTable& Drives() { return Host::Current().Drives(); }

void RereadDrives() {
    const DriveTable& now = Drives();
    // The new table is complete before it replaces the one being read. It carries over the start
    // folder and the host mark, so later calls read again too.
    if (now.FromHostVolumes()) InstallDriveTable(now.WithVolumes(HostVolumes()));
}

fs::path HostPath(const std::string& windowsPath) {
    auto host = Drives().ToHost(windowsPath);
    if (!host) throw Error("パスが見つかりません。");
    return *host;
}

}  // namespace toolkit
