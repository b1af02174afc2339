#pragma once

#include <memory>
#include <string>

#include "toolkit/window/geometry.h"

namespace toolkit {

class Host;

// Owns the platform's application object and what the toolkit keeps for the whole program (the
// host's drives and folders, the forms loaded, the last window frame, the beeps, the screen's
// pointer); one per process, made first in main() or a test's main.
class Application {
  public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until the last loaded form unloads; returns the exit code.
    int Run();

    // The drives and the program's folders, which Drives() and Folders() reach.
    Host& HostServices();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The executable's version metadata.
namespace App {
std::string Title();
int Major();
int Minor();
int Revision();
std::string Comments();
std::string LegalCopyright();
std::string CompanyName();
std::string ProductName();
std::string FileVersion();
std::string ProductVersion();
std::string InternalName();
std::string OriginalFilename();
}  // namespace App

// Runs the handlers of every pending event, then returns.
void DoEvents();
// For a handler that waits: closes an open menu, then runs the pending events that keep the
// windows painted and answering the window system, and leaves the user's input and requests to
// close for after the wait, so that no other command runs inside the waiting one.
void KeepWindowsPainted();

void Beep();

int ScreenWidthTwips();
int ScreenHeightTwips();

// The pointer over the whole application.
void SetScreenMousePointer(MousePointer pointer);
MousePointer ScreenMousePointer();

enum class MessageIcon { Critical, Warning };
// Modal, one OK button, the application's title as caption.
void MsgBox(const std::string& text, MessageIcon icon);

}  // namespace toolkit
