/*
 * Converts between the program's drive-letter paths and host paths through one process-wide table
 * of drive roots. FromHost fills a table from the mount list and then uses its own ToWindows to
 * express the working folder as the start folder. Drives builds that table on first use unless
 * InstallDriveTable has already put one in place, and HostPath goes through Drives and ToHost.
 * Both conversions work on the text of the path and do not check that it exists.
 */
#include "toolkit/drives.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

#include "toolkit/error.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

// /proc/mounts writes blanks and other bytes in a name as octal escapes.
std::string UnescapeMountPoint(const std::string& field) {
    // A backslash and three digits become one byte: "\040" is read in base 8 as 32, a blank. Other
    // text is copied unchanged.
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(field[i + 1]) &&
            std::isdigit(field[i + 2]) && std::isdigit(field[i + 3])) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The slash test keeps "/media2/x" from counting as under "/media". The folder itself is not under
// itself, and `folder` must come without a trailing slash.
bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::unique_ptr<DriveTable>& Installed() {
    static std::unique_ptr<DriveTable> table;
    return table;
}

}  // namespace

DriveTable DriveTable::FromHost() {
    DriveTable table;
    table.Add('C', "/");
    std::vector<std::string> volumes;
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        point = UnescapeMountPoint(point);
        if (IsUnder(point, "/media") || IsUnder(point, "/run/media") || IsUnder(point, "/mnt")) {
            volumes.push_back(point);
        }
    }
    std::sort(volumes.begin(), volumes.end());
    // unique drops only neighbouring duplicates, so it needs the sort. Without it, a point mounted
    // twice would take two letters.
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    char letter = 'D';
    for (const auto& point : volumes) {
        // D to Z gives room for 23 volumes; later ones in the sorted order get no letter.
        if (letter > 'Z') break;
        table.Add(letter++, point);
    }
    std::error_code ignored;
    const auto start = table.ToWindows(fs::current_path(ignored));
    table.SetStartFolder(start.value_or("C:\\"));
    return table;
}

// Letters are stored in upper case, and adding one again replaces its root. Normalizing is textual
// and can leave a trailing slash, which ToWindows strips before comparing.
void DriveTable::Add(char letter, const fs::path& root) {
    roots_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] =
        root.lexically_normal();
}

std::vector<char> DriveTable::Letters() const {
    std::vector<char> letters;
    for (const auto& [letter, root] : roots_) letters.push_back(letter);
    return letters;
}

std::optional<fs::path> DriveTable::Root(char letter) const {
    const auto it =
        roots_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    if (it == roots_.end()) return std::nullopt;
    return it->second;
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
        // With no further backslash, `end` becomes the size, so the last name is taken and the
        // next `start` ends the loop. "D:" alone has an empty rest and yields the root.
        const size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string name = rest.substr(start, end - start);
        if (!name.empty() && name != ".") {
            if (name == "..") {
                // ".." stops at the drive's root: with D: at "/media/usb", "D:\..\a" gives
                // "/media/usb/a".
                if (host != *root) host = host.parent_path();
            } else if (name.find('/') != std::string::npos) {
                // The host would read a slash as a separator, and appending a name that begins
                // with one would replace the whole path.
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
    const std::pair<const char, fs::path>* best = nullptr;
    for (const auto& entry : roots_) {
        std::string root = entry.second.string();
        if (root.size() > 1 && root.back() == '/') root.pop_back();
        const bool holds = root == "/" || path == root || IsUnder(path, root);
        // Roots can nest: with C: at "/" and D: at "/media/usb", "/media/usb/a" matches both, and
        // the longer root makes it "D:\a".
        if (holds && (!best || root.size() > best->second.string().size())) best = &entry;
    }
    if (!best) return std::nullopt;
    std::string root = best->second.string();
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    // The min covers a path equal to its root, where skipping the separator would start past the
    // end and substr would throw.
    std::string rest =
        root == "/" ? path.substr(1) : path.substr(std::min(root.size() + 1, path.size()));
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // This must come before the replacement, after which a backslash inside a name would look like
    // a separator.
    if (rest.find('\\') != std::string::npos) return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, best->first) + ":\\" + rest;
}

// The previous table is destroyed here, so references obtained earlier from Drives() no longer
// hold.
void InstallDriveTable(DriveTable table) {
    Installed() = std::make_unique<DriveTable>(std::move(table));
}

const DriveTable& Drives() {
    auto& table = Installed();
    if (!table) table = std::make_unique<DriveTable>(DriveTable::FromHost());
    return *table;
}

fs::path HostPath(const std::string& windowsPath) {
    auto host = Drives().ToHost(windowsPath);
    if (!host) throw Error("パスが見つかりません。");
    return *host;
}

}  // namespace toolkit
