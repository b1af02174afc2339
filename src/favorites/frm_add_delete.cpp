#include "favorites/frm_add_delete.h"

#include "toolkit/window/control.h"

namespace favorites {

frmAddDelete::frmAddDelete(app::Module& module)
    : toolkit::Form({"フォルダのアドレスを削除", toolkit::BorderStyle::FixedDialog, 6045, 3615,
                     toolkit::colors::kButtonFace, /*showInTaskbar=*/false}),
      Label1(*this, {120, 120, 5775, 375},
             "お気に入りから削除するフォルダのパスをチェックしてください。"),
      List1(*this, {120, 480, 5775, 1950}),
      Command1(*this, {240, 2520, 1815, 375}, "すべてチェック(&A)"),
      Frame1(*this, {120, 2880, 5775, 135}, toolkit::FrameStyle::HorizontalRule),
      cmdOK(*this, {3120, 3120, 1215, 375}, "OK(&O)"),
      cmdCancel(*this, {4560, 3120, 1215, 375}, "キャンセル(&C)"),
      module_(module) {
    cmdOK.SetEnabled(false);
    SetCancelButton(&cmdCancel);
    toolkit::SetTabOrder({&List1, &Command1, &cmdOK, &cmdCancel});
}

// cmdOK keeps the state it had: only a change of a check mark moves it.
void frmAddDelete::Form_Activate() {
    List1.Clear();
    for (const std::string& entry : module_.colBookMark) List1.AddItem(entry);
    List1.SetFocus();
}

void frmAddDelete::Form_Unload(bool& cancel) {
    // A shown dialog only hides; the main window's shutdown finds it hidden and lets it go.
    if (Visible()) {
        cancel = true;
        Hide();
    }
}

void frmAddDelete::List1_ItemCheck() {
    cmdOK.SetEnabled(false);
    for (int i = 0; i < List1.ListCount(); ++i) {
        if (List1.Checked(i)) {
            cmdOK.SetEnabled(true);
            break;
        }
    }
}

void frmAddDelete::Command1_Click() {
    const int count = List1.ListCount();
    for (int i = 0; i < count; ++i) List1.SetChecked(i, true);
}

void frmAddDelete::cmdOK_Click(BookMarks& bookMarks) {
    // By key, not by position: the positions close up as entries go, the keys stay.
    const int n = module_.colBookMark.Count();
    for (int j = 0; j < n && j < List1.ListCount(); ++j) {
        if (List1.Checked(j)) module_.colBookMark.Remove(List1.List(j));
    }
    // The menu loses the items of the entries that went, and the file is saved at once.
    bookMarks.SaveBookMarks();
    HideThroughUnload();
}

void frmAddDelete::cmdCancel_Click() { HideThroughUnload(); }

void frmAddDelete::HideThroughUnload() {
    bool cancel = false;
    Form_Unload(cancel);
}

}  // namespace favorites
