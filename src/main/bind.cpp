/*
 * Hands the load, unload, drive and folder events to frmMain's own handlers; the first two
 * closures hold their own copy of `links`.
 */
#include "main/bind.h"

namespace main_window {

void Bind(app::Windows windows, const MainLinks& links) {
    frmMain& main = windows.main;
    main.OnLoad = [&main, links] { main.Form_Load(links); };
    main.OnUnload = [&main, links](bool& cancel) { main.Form_Unload(cancel, links); };
    main.Drive.OnChange = [&main] { main.Drive_Change(); };
    main.Dir.OnChange = [&main] { main.Dir_Change(); };
}

}  // namespace main_window
