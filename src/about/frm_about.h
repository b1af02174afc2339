#pragma once

#include "toolkit/form.h"

namespace about {

// The About box: title, version, home page and copyright from the version metadata.
class frmAbout : public toolkit::Form {
public:
    frmAbout();
};

}  // namespace about
