/*
 * Routes drive and folder changes to frmMain's handlers, capturing the window by reference.
 */
#include "main/bind.h"

namespace main_window {

void Bind(app::Windows windows) {
    frmMain& main = windows.main;
    main.Drive.OnChange = [&main] { main.Drive_Change(); };
    main.Dir.OnChange = [&main] { main.Dir_Change(); };
}

}  // namespace main_window
