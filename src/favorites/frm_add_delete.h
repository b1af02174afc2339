#pragma once

#include "favorites/bookmarks.h"
#include "module/module.h"
#include "toolkit/window/form.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/widgets.h"

namespace favorites {

// The dialog that deletes checked favorites. It stays loaded between showings; only the enabled
// state of cmdOK carries over from one showing to the next.
class frmAddDelete : public toolkit::Form {
  public:
    explicit frmAddDelete(app::Module& module);

    toolkit::Label Label1;
    toolkit::CheckList List1;
    toolkit::CommandButton Command1;
    toolkit::Frame Frame1;
    toolkit::CommandButton cmdOK;
    toolkit::CommandButton cmdCancel;

    // The handlers; favorites::Bind connects them. OK changes the list that `bookMarks` shows
    // in the main window's menu and saves it at once.
    void Form_Activate();
    void Form_Unload(bool& cancel);
    void List1_ItemCheck();
    void Command1_Click();
    void cmdOK_Click(BookMarks& bookMarks);
    void cmdCancel_Click();

  private:
    void HideThroughUnload();

    app::Module& module_;
};

}  // namespace favorites
