#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The desktop's bell: the sound theme's "bell-window-system" event through libcanberra, as GNOME
// and KDE programs ring, on X11 and on Wayland alike; the X bell where no sound server answers.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace toolkit::desktop {

// One per application. Ring returns at once: connecting to the sound server and playing happen
// on a thread of the bell's own, so a slow or missing server never holds up a key handler.
class Bell {
  public:
    Bell();
    ~Bell();
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;

    void Ring();

  private:
    void Play();

    std::mutex mutex_;
    std::condition_variable wake_;
    int pending_ = 0;
    bool stopping_ = false;
    std::thread player_;  // started at the first ring
};

}  // namespace toolkit::desktop
