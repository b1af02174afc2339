#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <chrono>

// A medium that fails halfway, for tests: no real one fails a write and then the write that puts
// the old bytes back, and a failure of that kind must still be told.

namespace toolkit::faults {

// From now on every write in place fails with this error number before a byte is written, as a
// medium that fails right after the file was emptied, putting the old bytes back included; 0
// ends it.
void SetInPlaceWriteError(int error);

// From now on a lock is waited for this long at most, so that a test of a lock that never comes
// free does not wait a whole patience.
void SetLockPatience(std::chrono::milliseconds patience);

}  // namespace toolkit::faults
