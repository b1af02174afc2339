#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

#include <functional>

namespace toolkit {

// The one way a handler is called from Qt: whatever it throws is shown in a critical message
// box and goes no further, since Qt's frames cannot carry an exception; the program goes on.
// Every slot and event override that leads to a handler runs its body through this.
void CallHandler(const std::function<void()>& call) noexcept;

// Whether a handler called through the barrier is running now.
bool HandlerRunning();

}  // namespace toolkit
