#pragma once

// How many processors the program may use.

namespace toolkit {

// The processors this process may run on (its CPU affinity), at least 1.
int CoresAvailable();

}  // namespace toolkit
