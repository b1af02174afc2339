#include "toolkit/host/drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths.h"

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
