#include "favorites/frm_add_delete.h"

namespace favorites {

frmAddDelete::frmAddDelete(app::Module&)
    : toolkit::Form({"フォルダのアドレスを削除", toolkit::BorderStyle::FixedDialog, 6045, 3615}) {}

}  // namespace favorites
