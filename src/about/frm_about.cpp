#include "about/frm_about.h"

namespace about {

frmAbout::frmAbout()
    : toolkit::Form({"バージョン情報", toolkit::BorderStyle::FixedDialog, 5730, 1260}) {}

}  // namespace about
