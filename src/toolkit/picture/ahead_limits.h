#pragma once

#include <cstddef>

namespace toolkit {

// How far an engine that decodes ahead of its caller may go: the caller's choice. Each engine
// says what its budget does to a decode that would go past it.
struct AheadLimits {
    // Worker threads; with none, each picture is decoded when it is asked for. Fewer run when
    // the system cannot start that many.
    int workers = 0;
    // How many pictures past the caller's place the workers may start.
    std::size_t distance = 0;
    // Bytes the pictures decoded ahead may hold at once.
    long long budget = 0;
};

}  // namespace toolkit
