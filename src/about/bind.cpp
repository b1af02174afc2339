#include "about/bind.h"

#include "about/frm_about.h"
#include "main/frm_main.h"

namespace about {

void Bind(app::Windows windows) {
    frmAbout& box = windows.about;
    main_window::frmMain& main = windows.main;
    box.OnLoad = [&box, &main] { box.Form_Load(main.Icon(), MetadataTexts()); };
    box.OnUnload = [&box](bool& cancel) { box.Form_Unload(cancel); };
    box.cmdOK.OnClick = [&box] { box.cmdOK_Click(); };
    // Modal with no owner: the main window takes no input until the box is hidden again.
    main.mnuHelp_About.OnClick = [&box] { box.Show(toolkit::Modality::Modal); };
}

}  // namespace about
