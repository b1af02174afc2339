#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/host/host.h"

class QScreen;
class QWidget;

namespace testsupport {

// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// A host of its own with a drive table of temporary folders: C: and D: exist, E: is a drive
// without a medium (its root is missing). The folder list starts at C:\, and the executable's
// folder is C:\ too, the user's settings folder D:\config. The application's host is in use
// again afterwards, as it was.
class TestDrives {
  public:
    TestDrives();
    ~TestDrives();
    const std::filesystem::path& C() const { return c_.Path(); }
    const std::filesystem::path& D() const { return d_.Path(); }

  private:
    toolkit::Host host_;
    TempFolder c_;
    TempFolder d_;
    TempFolder e_parent_;
};

// Writes a picture of the given size in a format Qt can write: "bmp", "jpeg", "ico", "png"
// (for GIF see bench/gif_writer.h). Each pixel's colour follows its place, so a test can tell
// which part of the picture landed where.
void WritePicture(const std::filesystem::path& path, int width, int height,
                  const char* format = "bmp");
void WriteSolidPicture(const std::filesystem::path& path, int width, int height, unsigned int rgb,
                       const char* format = "bmp");
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
// Copies `from`'s bytes over `path` in place and puts `path`'s times back, as a copy that keeps
// times does: the same inode, size and modification time, only the change time moved (waited
// for, since the clock it comes from ticks coarsely). Whether the file ends so; `from` is to
// have the same size.
bool OverwriteKeepingTimes(const std::filesystem::path& path, const std::filesystem::path& from);

// Runs the event loop until the condition holds or the deadline passes; returns the condition.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Makes a shown window the active one, as a window manager does, and waits until it is: keys
// and shortcuts reach only the active window, and offscreen a window is not always made so.
bool Activate(QWidget* window);
// Lets a shown window settle in its frame, then moves it onto the last screen and waits until it
// is the active window there. Returns that screen, or nullptr when the deadline passed.
QScreen* MoveToLastScreen(QWidget* window);

// Answers the message boxes that appear while it lives: records each text and icon, presses OK.
class MessageBoxes {
  public:
    MessageBoxes();
    ~MessageBoxes();
    struct Shown {
        std::string text;
        std::string title;
        bool critical = false;
        bool warning = false;
    };
    const std::vector<Shown>& All() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
