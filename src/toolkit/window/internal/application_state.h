#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <QMargins>

#include "toolkit/window/geometry.h"

namespace toolkit {

namespace desktop {
class Bell;
}

// Whose title bars the fixed-size windows wear: the platform's (the window manager's, the
// compositor's, or none) or the program's. Known once the first window has shown.
enum class TitleBars { Unknown, Platform, Own };

// What the window layer keeps for the whole program; the application owns it.
struct ApplicationState {
    int loadedForms = 0;
    bool running = false;  // Application::Run's loop, the one the last unload ends
    // The frame the window manager last put around a form. A form shown for the first time is
    // placed with it, since its own frame is known only once the window manager has framed it.
    QMargins lastFrame;
    int beeps = 0;
    desktop::Bell* bell = nullptr;  // the application's, while it lives
    MousePointer screenPointer = MousePointer::Default;
    int handlersRunning = 0;  // called through the barrier, one inside the other
    TitleBars titleBars = TitleBars::Unknown;
};

// The application's; throws std::logic_error while there is none.
ApplicationState& State();

}  // namespace toolkit
