/*
 * Builds the favorites state and routes menu and dialog events to it. Menu clicks go to the menu
 * commands, dialog events to the dialog's own methods, and only its OK button is also handed the
 * bookmark list.
 */
#include "favorites/bind.h"

#include "favorites/bookmark_place.h"
#include "favorites/frm_add_delete.h"
#include "main/frm_main.h"
#include "toolkit/host/program_folders.h"

namespace favorites {

// Members are built in declaration order, so bookMarks exists before menu stores a reference to
// it; a copied Favorites would have a menu still pointing at the old list.
Favorites::Favorites(const app::Windows& windows)
    : bookMarks(windows.module, windows.main.mnuBookMark_Fold, PlaceBookmarks(toolkit::Folders())),
      menu(windows.module, windows.main, windows.addDelete, bookMarks) {}

// The handlers capture references, so favorites and the windows must outlive them.
void Bind(app::Windows windows, Favorites& favorites) {
    main_window::frmMain& main = windows.main;
    BookMarkMenu& menu = favorites.menu;
    main.mnuBookMark.OnClick = [&menu] { menu.mnuBookMark_Click(); };
    main.mnuBookMark_Add.OnClick = [&menu] { menu.mnuBookMark_Add_Click(); };
    // Favorites start at index 1, matching their positions in the list.
    main.mnuBookMark_Fold.OnClick = [&menu](int i) { menu.mnuBookMark_Fold_Click(i); };
    main.mnuBookMark_Del.OnClick = [&menu] { menu.mnuBookMark_Del_Click(); };

    frmAddDelete& dialog = windows.addDelete;
    // The program's icon in the dialog's title bar, as in the main window's.
    dialog.SetIcon(main.Icon());
    dialog.OnActivate = [&dialog] { dialog.Form_Activate(); };
    dialog.OnUnload = [&dialog](bool& cancel) { dialog.Form_Unload(cancel); };
    dialog.List1.OnItemCheck = [&dialog](int) { dialog.List1_ItemCheck(); };
    dialog.Command1.OnClick = [&dialog] { dialog.Command1_Click(); };
    dialog.cmdOK.OnClick = [&dialog, &bookMarks = favorites.bookMarks] {
        dialog.cmdOK_Click(bookMarks);
    };
    dialog.cmdCancel.OnClick = [&dialog] { dialog.cmdCancel_Click(); };
}

}  // namespace favorites
