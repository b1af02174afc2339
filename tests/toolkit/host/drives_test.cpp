#include "toolkit/host/drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/internal/mounts.h"
#include "host/internal/paths.h"
#include "support/fixtures.h"

namespace {

toolkit::DriveTable Table() {
    toolkit::DriveTable table;
    table.Add('C', "/");
    table.Add('D', "/media/usb");
    table.Add('E', "/mnt/card/");
    return table;
}

TEST(DriveTable, TranslatesProgramPathsToHostPaths) {
    const auto table = Table();
    const struct {
        const char* program;
        const char* host;
    } cases[] = {
        {"C:\\", "/"},
        {"c:\\home\\me", "/home/me"},
        {"D:\\", "/media/usb"},
        {"D:\\Photos\\2024", "/media/usb/Photos/2024"},
        {"E:\\x\\..\\y", "/mnt/card/y"},
        {"D:\\..\\..", "/media/usb"},  // never above the drive's root
    };
    for (const auto& c : cases) {
        const auto host = table.ToHost(c.program);
        ASSERT_TRUE(host) << c.program;
        EXPECT_EQ(host->string(), c.host) << c.program;
    }
    EXPECT_FALSE(table.ToHost("Q:\\x"));
    EXPECT_FALSE(table.ToHost("\\\\server\\share"));
    EXPECT_FALSE(table.ToHost("C:\\a/b"));  // a "/" would reach another folder
}

TEST(DriveTable, TranslatesHostPathsUnderTheDriveWithTheLongestRoot) {
    const auto table = Table();
    const struct {
        const char* host;
        const char* program;
    } cases[] = {
        {"/", "C:\\"},
        {"/home/me/", "C:\\home\\me"},
        {"/media/usb", "D:\\"},
        {"/media/usb/Photos", "D:\\Photos"},
        {"/media/usbstick", "C:\\media\\usbstick"},
        {"/mnt/card/a", "E:\\a"},
    };
    for (const auto& c : cases) {
        const auto program = table.ToWindows(c.host);
        ASSERT_TRUE(program) << c.host;
        EXPECT_EQ(*program, c.program) << c.host;
    }
    EXPECT_FALSE(table.ToWindows("/home/a\\b"));
}

TEST(DriveTable, FromHostMakesTheRootDriveC) {
    const auto table = toolkit::DriveTable::FromHost();
    ASSERT_TRUE(table.Root('C'));
    EXPECT_EQ(table.Root('C')->string(), "/");
    EXPECT_EQ(table.Letters().front(), 'C');
    EXPECT_EQ(table.StartFolder().substr(0, 3), "C:\\");
}

// Letters and what the drive list shows, "C=/" for a drive without a label.
std::vector<std::string> Described(const toolkit::DriveTable& table) {
    std::vector<std::string> drives;
    for (char letter : table.Letters()) {
        const std::string label = table.Label(letter);
        drives.push_back(std::string(1, letter) + "=" + table.Root(letter)->string() +
                         (label.empty() ? "" : " [" + label + "]"));
    }
    return drives;
}

TEST(DriveTable, GivesMediaTheLettersFromDInTheOrderOfTheirMountPoints) {
    const std::vector<toolkit::Volume> volumes = {
        {"/mnt/card", ""},
        {"/", "system"},
        {"/home", "home"},  // not a medium: reached through C:
        {"/run/media/me/KINGSTON", "KINGSTON"},
        {"/media/me/disk", ""},
        {"/media/me/disk/", ""},  // the same point once more
        {"/media", ""},           // the folder itself holds no volume of its own
        {"/proc", ""},
    };
    EXPECT_EQ(Described(toolkit::DriveTable::FromVolumes(volumes)),
              (std::vector<std::string>{"C=/ [system]", "D=/media/me/disk", "E=/mnt/card",
                                        "F=/run/media/me/KINGSTON [KINGSTON]"}));
}

// The mount points that VolumesInMountInfo takes from a mountinfo text, one line a mount.
std::vector<std::string> Points(const std::string& mountinfo) {
    std::vector<std::string> points;
    for (const auto& volume : toolkit::VolumesInMountInfo(mountinfo)) {
        points.push_back(volume.mountPoint.string());
    }
    return points;
}

TEST(MountInfo, DrivesAreTheVolumesOfDevicesAndNetworkSharesUnderTheMediaFolders) {
    const std::string mountinfo =
        "22 28 0:21 / /proc rw,relatime shared:12 - proc proc rw\n"
        "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "29 28 8:3 / /home rw,relatime shared:2 - ext4 /dev/sda3 rw\n"
        "40 28 8:17 / /media/me/KINGSTON rw,nosuid,nodev shared:30 - vfat /dev/sdb1 rw\n"
        // ntfs-3g and exfat-fuse: a device behind a FUSE file system with a made-up number.
        "41 28 0:52 / /run/media/me/Data rw,nosuid shared:31 - fuseblk /dev/sdc1 rw\n"
        "42 28 0:53 / /mnt/nas rw,relatime shared:32 - nfs4 nas:/photos rw,vers=4.2\n"
        "43 28 0:54 / /mnt/share rw,relatime shared:33 - cifs //server/share rw\n"
        "44 28 7:0 / /mnt/iso ro,relatime shared:34 - iso9660 /dev/loop0 ro\n"
        // A stick formatted with btrfs, its subvolume mounted alone.
        "45 28 0:60 /@data /media/me/backup rw shared:35 - btrfs /dev/sdd1 rw,subvol=/@data\n"
        // A name with a space, which mountinfo writes as \040.
        "46 28 8:33 / /media/me/My\\040Disk rw shared:36 - exfat /dev/sde1 rw\n"
        // Not volumes: a read-only bind mount of a folder of the root file system, one of a
        // folder of the stick, and file systems without a medium.
        "50 28 8:2 /srv/pictures /mnt/pictures ro,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "51 28 8:17 /DCIM /mnt/camera rw shared:30 - vfat /dev/sdb1 rw\n"
        "52 28 0:70 / /mnt/ram rw shared:40 - tmpfs tmpfs rw,size=1024k\n"
        "53 28 0:71 / /mnt/merged rw shared:41 - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
        "54 28 0:72 / /media/auto rw shared:42 - autofs systemd-1 rw\n"
        "55 28 0:73 / /mnt/proc rw shared:43 - proc proc rw\n"
        "56 28 0:74 / /mnt/sandbox ro,nosuid shared:44 - tmpfs unavailable ro,size=4k\n";
    EXPECT_EQ(Points(mountinfo),
              (std::vector<std::string>{"/", "/home", "/media/me/KINGSTON", "/run/media/me/Data",
                                        "/mnt/nas", "/mnt/share", "/mnt/iso", "/media/me/backup",
                                        "/media/me/My Disk"}));
    // And the letters they get: /home is reached through C:.
    EXPECT_EQ(Described(toolkit::DriveTable::FromVolumes(toolkit::VolumesInMountInfo(mountinfo))),
              (std::vector<std::string>{"C=/", "D=/media/me/KINGSTON", "E=/media/me/My Disk",
                                        "F=/media/me/backup", "G=/mnt/iso", "H=/mnt/nas",
                                        "I=/mnt/share", "J=/run/media/me/Data"}));
}

TEST(MountInfo, TheRootIsADriveWhateverHoldsItAndOddLinesArePassedOver) {
    const struct {
        const char* mountinfo;
        std::vector<std::string> points;
    } cases[] = {
        // A container's root is an overlay; a btrfs root is a subvolume.
        {"1 0 0:30 / / rw - overlay overlay rw\n", {"/"}},
        {"1 0 0:31 /@ / rw - btrfs /dev/sda2 rw\n2 1 0:31 /@home /home rw - btrfs /dev/sda2 rw\n",
         {"/"}},
        // Optional fields, any in number, before the "-".
        {"1 0 8:1 / / rw shared:1 master:2 propagate_from:3 - ext4 /dev/sda1 rw\n", {"/"}},
        // No "-", too few fields, an empty line, an escape cut short.
        {"1 0 8:1 / / rw ext4 /dev/sda1 rw\n"
         "2 1 8:2 / - ext4 /dev/sdb1\n"
         "\n"
         "3 1 8:3 / /media/a\\04 rw - ext4 /dev/sdc1 rw\n",
         {"/media/a\\04"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Points(c.mountinfo), c.points) << c.mountinfo;
}

TEST(MountInfo, AMountHiddenUnderALaterOneIsNoDrive) {
    const std::string root = "28 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw\n";
    const struct {
        const char* what;
        std::string mountinfo;
        std::vector<std::string> points;
    } cases[] = {
        {"a stick mounted over by another on the same point",
         root + "40 28 8:17 / /media/me/stick rw - vfat /dev/sdb1 rw\n"
                "41 40 8:33 / /media/me/stick rw - vfat /dev/sdc1 rw\n",
         {"/", "/media/me/stick"}},
        {"a stick under a folder that a disk was mounted on later",
         root + "40 28 8:17 / /mnt/a/stick rw - vfat /dev/sdb1 rw\n"
                "41 28 8:33 / /mnt rw - ext4 /dev/sdc1 rw\n",
         {"/", "/mnt"}},
        {"a stick inside a share that a disk hides",
         root + "40 28 0:50 / /mnt/nas rw - nfs4 nas:/ rw\n"
                "41 40 8:17 / /mnt/nas/stick rw - vfat /dev/sdb1 rw\n"
                "42 28 8:33 / /mnt rw - ext4 /dev/sdc1 rw\n",
         {"/", "/mnt"}},
        {"a root mounted over, as a container's is",
         "1 0 0:2 / / rw - rootfs rootfs rw\n2 1 8:2 / / rw - ext4 /dev/sda2 rw\n",
         {"/"}},
        // Mounted on a folder inside another, or beside one with a longer name: both reached.
        {"a stick inside a share",
         root + "40 28 0:50 / /mnt/nas rw - nfs4 nas:/ rw\n"
                "41 40 8:17 / /mnt/nas/stick rw - vfat /dev/sdb1 rw\n",
         {"/", "/mnt/nas", "/mnt/nas/stick"}},
        {"two sticks, one name the start of the other",
         root + "40 28 8:17 / /media/a rw - vfat /dev/sdb1 rw\n"
                "41 28 8:33 / /media/ab rw - vfat /dev/sdc1 rw\n",
         {"/", "/media/a", "/media/ab"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Points(c.mountinfo), c.points) << c.what;
}

TEST(MountInfo, TheHostsVolumesIncludeTheRoot) {
    const auto volumes = toolkit::VolumeProber::OfHost()->Volumes();
    EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(), [](const auto& volume) {
        return volume.mountPoint == "/" && volume.ready;
    }));
}

// Volumes that answer at once with their folder's name as label, and one that hangs until it
// is let go, as a share whose server has gone does.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    std::map<std::string, int> asked;

    int Asked(const std::string& point) {
        const std::lock_guard lock(mutex);
        return asked[point];
    }
    void LetGo() {
        const std::lock_guard lock(mutex);
        letGo = true;
        changed.notify_all();
    }
};

std::shared_ptr<toolkit::VolumeProber> Prober(const std::shared_ptr<Answers>& answers,
                                              const std::string& hanging) {
    const auto ask = [answers, hanging](const std::filesystem::path& point) {
        std::unique_lock lock(answers->mutex);
        ++answers->asked[point.string()];
        if (point == hanging) answers->changed.wait(lock, [&] { return answers->letGo; });
        return std::optional<std::string>(point == "/" ? "system" : point.filename().string());
    };
    const auto mounts = [] {
        return std::string(
            "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
            "40 28 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n"
            "41 28 0:50 / /mnt/nas rw - fuse.sshfs me@nas:/photos rw\n");
    };
    return std::make_shared<toolkit::VolumeProber>(ask, std::chrono::milliseconds(100), mounts);
}

// Reads the table on a thread of its own, so that a look that waits on the hanging volume fails
// the test instead of hanging it; nullopt when the look has not ended after a long while.
std::optional<toolkit::DriveTable> Look(std::function<toolkit::DriveTable()> look) {
    std::packaged_task<toolkit::DriveTable()> task(std::move(look));
    auto table = task.get_future();
    std::thread(std::move(task)).detach();
    if (table.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
    return table.get();
}

TEST(VolumeProber, AVolumeThatDoesNotAnswerIsNotReadyAtTheDeadlineAndNotWaitedForAgain) {
    const auto answers = std::make_shared<Answers>();
    const auto prober = Prober(answers, "/mnt/nas");
    const auto first = Look([&] { return toolkit::DriveTable::FromHost(prober); });
    ASSERT_TRUE(first) << "the first look waited for the share";
    EXPECT_TRUE(first->FollowsHost());
    EXPECT_EQ(first->Letters(), (std::vector<char>{'C', 'D', 'E'}));
    EXPECT_EQ(first->Label('C'), "system");
    EXPECT_EQ(first->Label('D'), "stick");
    ASSERT_TRUE(first->ToHost("D:\\a"));
    // The share keeps its letter and shows where it is mounted, but has no folder to enter, so
    // that nothing waits on it.
    EXPECT_EQ(first->Label('E'), "");
    EXPECT_EQ(first->MountPoint('E'), std::filesystem::path("/mnt/nas"));
    EXPECT_FALSE(first->Root('E'));
    EXPECT_FALSE(first->ToHost("E:\\a"));
    EXPECT_EQ(first->ToWindows("/mnt/nas/a"), "E:\\a");

    // The next look asks the others again, and the share not while its question hangs.
    const auto second = Look([&] { return first->Reread(); });
    ASSERT_TRUE(second) << "the second look queued behind the first";
    EXPECT_FALSE(second->Root('E'));
    EXPECT_EQ(answers->Asked("/mnt/nas"), 1);
    EXPECT_EQ(answers->Asked("/media/stick"), 2);

    // Once it has answered, a look asks it anew and finds it ready.
    answers->LetGo();
    std::optional<toolkit::DriveTable> later;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        later = Look([&] { return first->Reread(); });
        return later && later->Root('E');
    }));
    EXPECT_EQ(answers->Asked("/mnt/nas"), 2);
    EXPECT_EQ(later->Label('E'), "nas");
    EXPECT_EQ(later->Letters(), (std::vector<char>{'C', 'D', 'E'}));
}

TEST(VolumeProber, AQuestionLeftBehindOutlivesTheTableAndLetsGoOfAllItHolds) {
    auto answers = std::make_shared<Answers>();
    {
        const auto prober = Prober(answers, "/media/stick");
        const auto table = Look([&] { return toolkit::DriveTable::FromHost(prober); });
        ASSERT_TRUE(table);
        EXPECT_FALSE(table->Root('D'));
    }
    // The hanging question returns after the prober and its tables have gone; its thread then
    // drops its copy of the asking, the last one besides the test's.
    answers->LetGo();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return answers.use_count() == 1; }));
    EXPECT_EQ(answers->Asked("/media/stick"), 1);
}

TEST(DriveTable, ReadAgainKeepsTheLettersOfTheVolumesStillThere) {
    const auto before = toolkit::DriveTable::FromVolumes(
        {{"/", ""}, {"/media/a", "A"}, {"/media/b", "B"}, {"/media/c", "C"}});
    ASSERT_EQ(Described(before), (std::vector<std::string>{"C=/", "D=/media/a [A]",
                                                           "E=/media/b [B]", "F=/media/c [C]"}));
    // /media/b taken out, /media/aa and /media/d plugged in: they take the free letters.
    const auto after = before.WithVolumes(
        {{"/", ""}, {"/media/d", "D"}, {"/media/c", "C"}, {"/media/a", "A"}, {"/media/aa", "AA"}});
    EXPECT_EQ(Described(after),
              (std::vector<std::string>{"C=/", "D=/media/a [A]", "E=/media/aa [AA]",
                                        "F=/media/c [C]", "G=/media/d [D]"}));
}

TEST(DriveTable, KeepsTheBytesOfNamesThatAreNotUtf8BothWays) {
    const auto table = Table();
    const std::string program = "D:\\\x89\xe6\x91\x9c\\\xff.jpg";
    const auto host = table.ToHost(program);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->native(), "/media/usb/\x89\xe6\x91\x9c/\xff.jpg");
    EXPECT_EQ(table.ToWindows(*host), program);
}

TEST(ProgramPaths, ParseNormalisesAndTellsADriveAlone) {
    const struct {
        const char* text;
        char letter;
        const char* path;  // nullptr: a drive alone or no drive
    } cases[] = {
        {"c:\\a\\\\b\\", 'C', "C:\\a\\b"},
        {"D:\\", 'D', "D:\\"},
        {"D:", 'D', nullptr},
        {"D: [/media/usb]", 'D', nullptr},
        {"\\\\server\\share", 0, nullptr},
        {"Photos", 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = toolkit::paths::Parse(c.text);
        EXPECT_EQ(parsed.letter, c.letter) << c.text;
        if (c.path) {
            ASSERT_TRUE(parsed.path) << c.text;
            EXPECT_EQ(*parsed.path, c.path) << c.text;
        } else {
            EXPECT_FALSE(parsed.path) << c.text;
        }
    }
    EXPECT_EQ(toolkit::paths::Parent("C:\\a\\b"), "C:\\a");
    EXPECT_EQ(toolkit::paths::Parent("C:\\a"), "C:\\");
    EXPECT_EQ(toolkit::paths::Parent("C:\\"), "C:\\");
}

}  // namespace
