#pragma once

#include <functional>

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

    // The favorites menu lives on the main window; Bind connects these to it.
    std::function<void()> ClearBookMarkMenu;
    std::function<void()> FillBookMarkMenu;

  private:
    void Form_Activate();
    void Form_Unload(bool& cancel);
    void List1_ItemCheck();
    void Command1_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void HideThroughUnload();

    app::Module& module_;
};

}  // namespace favorites
