#pragma once

#include <memory>

#include "module/module.h"
#include "module/windows.h"

namespace app {

// Owns the shared state and the four windows, and wires each folder's handlers to them. A test
// makes one, drives it, and throws it away.
class Program {
  public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads the main window, which runs its start-up, and shows it.
    void Start();

    Module& module() { return module_; }
    Windows& windows() { return *windows_; }
    main_window::frmMain& Main();
    viewer::frmFullScreen& FullScreen();
    favorites::frmAddDelete& AddDelete();
    about::frmAbout& About();

  private:
    Module module_;
    struct Forms;
    std::unique_ptr<Forms> forms_;
    std::unique_ptr<Windows> windows_;
};

}  // namespace app
