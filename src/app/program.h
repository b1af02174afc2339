#pragma once

#include <memory>

#include "module/module.h"
#include "module/windows.h"

namespace favorites {
struct Favorites;
}
namespace thumbs {
struct RunState;
}

namespace app {

// Owns the shared state, each folder's state and the four windows, and binds each folder's
// handlers to them. A test makes one, drives it, and throws it away.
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
    struct Forms;
    void BindStartAndShutdown();
    // Members go in the reverse order: the forms first, with the handlers their controls hold,
    // so that no handler outlives what it reaches.
    Module module_;
    std::unique_ptr<Windows> windows_;
    std::unique_ptr<thumbs::RunState> run_;
    std::unique_ptr<favorites::Favorites> favorites_;
    std::unique_ptr<Forms> forms_;
};

}  // namespace app
