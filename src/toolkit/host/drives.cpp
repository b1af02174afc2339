#include "toolkit/host/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "host/internal/mounts.h"
#include "toolkit/host/error.h"
#include "toolkit/host/host.h"

namespace fs = std::filesystem;

namespace toolkit {

namespace {

// Whether the path lies inside the folder, below it; every other path lies inside the root.
bool IsUnder(const std::string& path, const std::string& folder) {
    if (folder == "/") return path.size() > 1 && path[0] == '/';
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

// The root, and the volumes that get letters from D: in the order of their mount points, each
// once.
struct DriveVolumes {
    Volume root{"/", "", true};
    std::vector<Volume> lettered;
};
DriveVolumes DriveVolumesOf(const std::vector<Volume>& volumes) {
    DriveVolumes drives;
    for (const Volume& volume : volumes) {
        const std::string point = Folder(volume.mountPoint);
        if (point == "/") {
            // The program runs from the root: it counts as ready whatever it said.
            drives.root.label = volume.label;
        } else if (IsDriveFolder(point)) {
            drives.lettered.push_back({point, volume.label, volume.ready});
        }
    }
    auto& lettered = drives.lettered;
    std::stable_sort(lettered.begin(), lettered.end(), [](const Volume& a, const Volume& b) {
        return a.mountPoint.native() < b.mountPoint.native();
    });
    // A point mounted over again counts once.
    lettered.erase(
        std::unique(lettered.begin(), lettered.end(),
                    [](const Volume& a, const Volume& b) { return a.mountPoint == b.mountPoint; }),
        lettered.end());
    return drives;
}

// One line of mountinfo: "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root
// rw", the optional fields before the "-" any in number.
struct Mount {
    std::string id;
    std::string parent;  // the mount this one is mounted on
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
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        const auto before = separator - fields.begin();
        if (before < 6 || fields.end() - separator < 3) continue;
        mounts.push_back({fields[0], fields[1], fields[2], Unescaped(fields[3]),
                          Unescaped(fields[4]), *(separator + 1), Unescaped(*(separator + 2))});
    }
    return mounts;
}

// Whether a path reaches each mount. A mount is hidden by one mounted later on its own point
// (which the kernel stacks on it, so that the hidden one is its parent), by one mounted later on
// a folder above it on the same parent (which would otherwise have become its parent), and with
// the mount it stands in when a path cannot get that far.
std::vector<bool> Reachable(const std::vector<Mount>& mounts) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<std::string> points;
    std::map<std::string, size_t> byId;
    std::map<std::string, std::vector<size_t>> byParent;
    for (size_t i = 0; i < mounts.size(); ++i) {
        points.push_back(Folder(mounts[i].point));
        byId[mounts[i].id] = i;
        byParent[mounts[i].parent].push_back(i);
    }
    std::vector<bool> shadowed(mounts.size());
    std::vector<std::vector<size_t>> stackedOn(mounts.size());
    for (size_t i = 0; i < mounts.size(); ++i) {
        for (size_t j : byParent[mounts[i].parent]) {
            if (j != i && (IsUnder(points[i], points[j]) || (points[j] == points[i] && j > i))) {
                shadowed[i] = true;
            }
        }
        for (size_t j : byParent[mounts[i].id]) {
            if (j != i && points[j] == points[i]) stackedOn[i].push_back(j);
        }
    }
    std::vector<bool> reachable(mounts.size());
    for (size_t i = 0; i < mounts.size(); ++i) {
        // Up the parents, each passed through by the one below it, which may stand on its very
        // point; a loop that no kernel writes ends at the count of mounts.
        bool reached = true;
        size_t at = i;
        size_t below = kNone;
        for (size_t steps = 0; reached && steps <= mounts.size(); ++steps) {
            const auto& over = stackedOn[at];
            reached = !shadowed[at] &&
                      std::all_of(over.begin(), over.end(), [&](size_t j) { return j == below; });
            const auto parent = byId.find(mounts[at].parent);
            if (parent == byId.end() || parent->second == at) break;
            below = at;
            at = parent->second;
        }
        reachable[i] = reached;
    }
    return reachable;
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
    for (const Mount& mount : mounts) ++mountsOfDevice[mount.device];
    const std::vector<bool> reachable = Reachable(mounts);
    std::vector<Volume> volumes;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const Mount& mount = mounts[i];
        if (!reachable[i]) continue;
        // A folder of a file system mounted elsewhere too: the same files under a second name.
        const bool folderBound = mount.root != "/" && mountsOfDevice[mount.device] > 1;
        const bool holdsVolume =
            !IsPseudo(mount.type) &&
            (IsNetworkShare(mount.type) || mount.source.compare(0, 5, "/dev/") == 0);
        if (Folder(mount.point) == "/" || (holdsVolume && !folderBound)) {
            volumes.push_back({mount.point, ""});
        }
    }
    return volumes;
}

struct VolumeProber::Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<std::string> label;

    bool Done() {
        const std::lock_guard lock(mutex);
        return done;
    }
};

VolumeProber::VolumeProber(VolumeQuestion ask, std::chrono::milliseconds deadline,
                           std::function<std::string()> mountInfo)
    : ask_(std::move(ask)), deadline_(deadline), mountInfo_(std::move(mountInfo)) {}

VolumeProber::~VolumeProber() = default;

std::vector<Volume> VolumeProber::Volumes() {
    std::vector<Volume> volumes = VolumesInMountInfo(mountInfo_());
    const auto deadline = std::chrono::steady_clock::now() + deadline_;
    std::vector<std::pair<Volume*, std::shared_ptr<Question>>> asked;
    for (Volume& volume : volumes) {
        const std::string point = Folder(volume.mountPoint);
        if (point != "/" && !IsDriveFolder(point)) continue;
        std::shared_ptr<Question>& question = unanswered_[point];
        if (question && !question->Done()) {
            // Still stuck since an earlier look: waiting again would only freeze the window
            // once more.
            volume.ready = false;
            continue;
        }
        question = std::make_shared<Question>();
        try {
            // The thread owns the question and its own copy of the asking, so that it touches
            // nothing of ours when it returns after we have gone.
            std::thread([question, ask = ask_, point] {
                std::optional<std::string> label;
                try {
                    label = ask(point);
                } catch (...) {
                    label.reset();
                }
                const std::lock_guard lock(question->mutex);
                question->label = std::move(label);
                question->done = true;
                question->answered.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to ask on (the process's limit reached): asking here could block.
            question->done = true;
        }
        asked.emplace_back(&volume, question);
    }
    for (auto& [volume, question] : asked) {
        std::unique_lock lock(question->mutex);
        if (question->answered.wait_until(lock, deadline, [&q = *question] { return q.done; })) {
            volume->label = question->label.value_or("");
            volume->ready = question->label.has_value();
        } else {
            volume->ready = false;
        }
    }
    std::erase_if(unanswered_, [](const auto& entry) { return entry.second->Done(); });
    return volumes;
}

namespace {

std::string OwnMountInfo() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether the volume answers stat and statfs, asked in a child process: a share whose server has
// gone can hold its caller in the kernel past any signal, and a process with a thread held so
// cannot end until the share answers. The child hangs in its place, and the thread here waits for
// it in a read that does not keep the process from ending. The child makes system calls only, as
// a child of a process with threads must. A child that hangs keeps the pages of the program it
// was forked from, as they were; it is one at most for each share that hangs, since a volume is
// not asked again while a question to it is open.
bool Answers(const fs::path& point) {
    std::array<int, 2> answer{};
    if (::pipe2(answer.data(), O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing of the program's stays open in a child that may hang for good: not the
        // display's connection, not a file lock.
        const auto own = static_cast<unsigned>(answer[1]);
        if (own > 0) ::close_range(0, own - 1, 0);
        ::close_range(own + 1, ~0U, 0);
        struct stat info {};
        struct statfs volume {};
        const bool answered = ::stat(point.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                              ::statfs(point.c_str(), &volume) == 0;
        const char ready = answered ? 1 : 0;
        (void)!::write(answer[1], &ready, 1);
        ::_exit(0);
    }
    ::close(answer[1]);
    char ready = 0;
    ssize_t read = -1;
    if (child > 0) {
        do {
            read = ::read(answer[0], &ready, 1);
        } while (read < 0 && errno == EINTR);
        ::waitpid(child, nullptr, 0);
    }
    ::close(answer[0]);
    return read == 1 && ready;
}

// The label as the disk's by-label links give it, once the volume has answered.
std::optional<std::string> AskHostVolume(const fs::path& point) {
    // The program runs from the root, which counts as ready whatever a child would say: no fork
    // for it at every start and every look.
    if (point != "/" && !Answers(point)) return std::nullopt;
    const QStorageInfo storage(QFile::decodeName(point.c_str()));
    if (!storage.isValid()) return std::nullopt;
    return storage.name().toStdString();
}

// Long enough for a disk that spins up or a share a little way off, short enough that a share
// that is gone costs the window a moment and not a freeze.
constexpr std::chrono::milliseconds kVolumeDeadline{2000};

}  // namespace

std::shared_ptr<VolumeProber> VolumeProber::OfHost() {
    return std::make_shared<VolumeProber>(AskHostVolume, kVolumeDeadline, OwnMountInfo);
}

// An empty table has no letters to keep, so each volume counts as new and is lettered in order.
DriveTable DriveTable::FromVolumes(const std::vector<Volume>& volumes) {
    return DriveTable().WithVolumes(volumes);
}

DriveTable DriveTable::FromHost() { return FromHost(VolumeProber::OfHost()); }

DriveTable DriveTable::FromHost(std::shared_ptr<VolumeProber> prober) {
    DriveTable table = FromVolumes(prober->Volumes());
    table.prober_ = std::move(prober);
    std::error_code ignored;
    const auto start = table.ToWindows(fs::current_path(ignored));
    table.SetStartFolder(start.value_or("C:\\"));
    return table;
}

DriveTable DriveTable::Reread() const {
    return FollowsHost() ? WithVolumes(prober_->Volumes()) : *this;
}

DriveTable DriveTable::WithVolumes(const std::vector<Volume>& volumes) const {
    const DriveVolumes volumesNow = DriveVolumesOf(volumes);
    DriveTable next;
    next.startFolder_ = startFolder_;
    next.prober_ = prober_;
    next.Add('C', "/", volumesNow.root.label);
    std::vector<const Volume*> fresh;
    for (const Volume& volume : volumesNow.lettered) {
        const auto kept = std::find_if(drives_.begin(), drives_.end(), [&](const auto& entry) {
            return entry.first != 'C' && Folder(entry.second.root) == volume.mountPoint.native();
        });
        if (kept != drives_.end()) {
            next.Add(kept->first, volume.mountPoint, volume.label, volume.ready);
        } else {
            fresh.push_back(&volume);
        }
    }
    char letter = 'D';
    for (const Volume* volume : fresh) {
        while (letter <= 'Z' && next.drives_.count(letter)) ++letter;
        if (letter > 'Z') break;
        next.Add(letter, volume->mountPoint, volume->label, volume->ready);
    }
    return next;
}

void DriveTable::Add(char letter, const fs::path& root, const std::string& label, bool ready) {
    drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = {
        root.lexically_normal(), label, ready};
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
    if (!drive || !drive->ready) return std::nullopt;
    return drive->root;
}

std::optional<fs::path> DriveTable::MountPoint(char letter) const {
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
    if (now.FollowsHost()) InstallDriveTable(now.Reread());
}

fs::path HostPath(const std::string& windowsPath) {
    auto host = Drives().ToHost(windowsPath);
    if (!host) throw Error("パスが見つかりません。");
    return *host;
}

}  // namespace toolkit
