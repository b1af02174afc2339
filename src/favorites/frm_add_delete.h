#pragma once

#include "app/module.h"
#include "toolkit/form.h"

namespace favorites {

// The dialog that deletes checked favorites.
class frmAddDelete : public toolkit::Form {
public:
    explicit frmAddDelete(app::Module& module);
};

}  // namespace favorites
