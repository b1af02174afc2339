#include "window/internal/bell.h"

#include <canberra.h>

#include <QApplication>
#include <QMetaObject>

#include "host/internal/metadata.h"

namespace toolkit::desktop {

namespace {
// The X bell, on the GUI thread; on Wayland Qt has none and this is silent.
void RingPlatformBell() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
}
}  // namespace

Bell::Bell() = default;

Bell::~Bell() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (player_.joinable()) player_.join();
}

void Bell::Ring() {
    {
        const std::lock_guard lock(mutex_);
        ++pending_;
        if (!player_.joinable()) player_ = std::thread([this] { Play(); });
    }
    wake_.notify_one();
}

namespace {
// A context connected to the sound server, or none where no server answers.
ca_context* Connect() {
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return nullptr;
    if (ca_context_change_props(context, CA_PROP_APPLICATION_NAME, metadata::kTitle,
                                CA_PROP_APPLICATION_ID, metadata::kApplicationId,
                                nullptr) != CA_SUCCESS ||
        ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return nullptr;
    }
    return context;
}
}  // namespace

void Bell::Play() {
    ca_context* context = nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ > 0 || stopping_; });
        if (stopping_) break;
        // Rings that came while one was on its way sound as one, as a bell does.
        pending_ = 0;
        lock.unlock();
        // A server that went away, or came up since, is tried again at each ring.
        if (!context) context = Connect();
        // One id for every ring: a new one cuts short the one still sounding.
        if (context) ca_context_cancel(context, 1);
        if (!context || ca_context_play(context, 1, CA_PROP_EVENT_ID, "bell-window-system",
                                        CA_PROP_EVENT_DESCRIPTION, "Bell", nullptr) != CA_SUCCESS) {
            if (context) ca_context_destroy(context);
            context = nullptr;
            RingPlatformBell();
        }
        lock.lock();
    }
    lock.unlock();
    if (context) ca_context_destroy(context);
}

}  // namespace toolkit::desktop
