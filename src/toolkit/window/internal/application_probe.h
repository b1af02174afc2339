#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

namespace toolkit::detail {

// What tests read of the application that the program itself has no call for.
struct ApplicationProbe {
    // How many beeps the application has sounded.
    static int BeepCount();
};

}  // namespace toolkit::detail
