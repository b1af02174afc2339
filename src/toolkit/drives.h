#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// The program's paths keep the drive-letter form ("C:\Photos"). This table maps each letter to a
// host folder; only the toolkit ever sees host paths.
class DriveTable {
  public:
    // C: is "/", then each volume mounted under /media, /run/media and /mnt gets the next letter
    // from D: in the order of its mount point. The folder list starts in the working folder.
    static DriveTable FromHost();

    void Add(char letter, const std::filesystem::path& root);
    void SetStartFolder(const std::string& windowsPath) { startFolder_ = windowsPath; }

    std::vector<char> Letters() const;
    std::optional<std::filesystem::path> Root(char letter) const;
    const std::string& StartFolder() const { return startFolder_; }

    // "D:\a\b" -> host path; nullopt when the letter is not in the table or the form is wrong.
    std::optional<std::filesystem::path> ToHost(const std::string& windowsPath) const;
    // host path -> "D:\a\b" under the drive with the longest matching root; nullopt when no drive
    // holds it or a name in it holds a "\".
    std::optional<std::string> ToWindows(const std::filesystem::path& host) const;

  private:
    std::map<char, std::filesystem::path> roots_;
    std::string startFolder_;
};

// The table every control and loader uses. The program installs the host's at start-up; a test
// installs its own.
void InstallDriveTable(DriveTable table);
const DriveTable& Drives();

// Host path of a path in the program's form; throws Error when no drive holds it.
std::filesystem::path HostPath(const std::string& windowsPath);

}  // namespace toolkit
