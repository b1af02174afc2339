#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// Qt's raster engine splits a large fill or image conversion over Qt's global thread pool and
// waits for every piece. A piece handed to a thread that could not start is never done, and the
// window never paints again: under a low limit on threads, or on memory for their stacks.

#include <chrono>

namespace toolkit {

// Gives the pool the threads it will ever use, up to `wanted`, before anything else of the
// program can use up what the system allows, and keeps them for the whole run; the pool never
// tries another, so a thread that cannot start costs nothing later. Returns how many run.
int KeepPaintThreads(int wanted, std::chrono::milliseconds deadline);

}  // namespace toolkit
