#pragma once

#include "favorites/bookmarks.h"
#include "favorites/frm_add_delete.h"
#include "main/frm_main.h"
#include "module/module.h"

namespace favorites {

// The favorites menu's commands on the main window.
class BookMarkMenu {
  public:
    BookMarkMenu(app::Module& module, main_window::frmMain& main, frmAddDelete& addDelete,
                 BookMarks& bookMarks);

    // As the menu opens: deleting is offered only while favorites exist.
    void mnuBookMark_Click();
    // Registers the folder the folder list shows.
    void mnuBookMark_Add_Click();
    // Moves the drive and folder lists to favorite `index`.
    void mnuBookMark_Fold_Click(int index);
    void mnuBookMark_Del_Click();

  private:
    app::Module& module_;
    main_window::frmMain& main_;
    frmAddDelete& addDelete_;
    BookMarks& bookMarks_;
};

}  // namespace favorites
