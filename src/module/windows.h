#pragma once

#include "module/module.h"

namespace main_window {
class frmMain;
}
namespace viewer {
class frmFullScreen;
}
namespace favorites {
class frmAddDelete;
}
namespace about {
class frmAbout;
}

namespace app {

// The four windows and the shared state, as each folder's Bind() wires its handlers to them.
struct Windows {
    Module& module;
    main_window::frmMain& main;
    viewer::frmFullScreen& fullScreen;
    favorites::frmAddDelete& addDelete;
    about::frmAbout& about;
};

}  // namespace app
