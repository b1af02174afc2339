#include "toolkit/host/drives.h"

#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <cctype>
#include <memory>

#include "toolkit/host/error.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::unique_ptr<DriveTable>& Installed() {
    static std::unique_ptr<DriveTable> table;
    return table;
}

std::string Folder(const fs::path& path) {
    std::string folder = path.lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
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
        } else if (IsUnder(point, "/media") || IsUnder(point, "/run/media") ||
                   IsUnder(point, "/mnt")) {
            mounted.removable.push_back({point, volume.label});
        }
    }
    auto& removable = mounted.removable;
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

}  // namespace

std::vector<Volume> HostVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        volumes.push_back(
            {QFile::encodeName(info.rootPath()).toStdString(), info.name().toStdString()});
    }
    return volumes;
}

DriveTable DriveTable::FromVolumes(const std::vector<Volume>& volumes) {
    return DriveTable().WithVolumes(volumes);
}

DriveTable DriveTable::FromHost() {
    DriveTable table = FromVolumes(HostVolumes());
    table.fromHost_ = true;
    std::error_code ignored;
    const auto start = table.ToWindows(fs::current_path(ignored));
    table.SetStartFolder(start.value_or("C:\\"));
    return table;
}

DriveTable DriveTable::WithVolumes(const std::vector<Volume>& volumes) const {
    const Mounted mounted = Sorted(volumes);
    DriveTable next;
    next.startFolder_ = startFolder_;
    next.fromHost_ = fromHost_;
    next.Add('C', "/", mounted.rootLabel);
    std::vector<const Volume*> fresh;
    for (const Volume& volume : mounted.removable) {
        const auto kept = std::find_if(drives_.begin(), drives_.end(), [&](const auto& entry) {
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
        if (letter > 'Z') break;
        next.Add(letter, volume->mountPoint, volume->label);
    }
    return next;
}

void DriveTable::Add(char letter, const fs::path& root, const std::string& label) {
    drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = {
        root.lexically_normal(), label};
}

std::vector<char> DriveTable::Letters() const {
    std::vector<char> letters;
    for (const auto& [letter, drive] : drives_) letters.push_back(letter);
    return letters;
}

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
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string name = rest.substr(start, end - start);
        if (!name.empty() && name != ".") {
            if (name == "..") {
                if (host != *root) host = host.parent_path();
            } else if (name.find('/') != std::string::npos) {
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
        if (holds && (letter == 0 || folder.size() > root.size())) {
            letter = each;
            root = folder;
        }
    }
    if (letter == 0) return std::nullopt;
    std::string rest =
        root == "/" ? path.substr(1) : path.substr(std::min(root.size() + 1, path.size()));
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find('\\') != std::string::npos) return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, letter) + ":\\" + rest;
}

void InstallDriveTable(DriveTable table) {
    Installed() = std::make_unique<DriveTable>(std::move(table));
}

const DriveTable& Drives() {
    auto& table = Installed();
    if (!table) table = std::make_unique<DriveTable>(DriveTable::FromHost());
    return *table;
}

void RereadDrives() {
    const DriveTable& now = Drives();
    if (now.FromHostVolumes()) InstallDriveTable(now.WithVolumes(HostVolumes()));
}

fs::path HostPath(const std::string& windowsPath) {
    auto host = Drives().ToHost(windowsPath);
    if (!host) throw Error("パスが見つかりません。");
    return *host;
}

}  // namespace toolkit
