#include "window/internal/paint_threads.h"

#include <pthread.h>

#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace toolkit {

namespace {
// The fills need little stack; a limit on memory that refuses the default eight megabytes for
// a stack still lets these start.
constexpr unsigned kStackBytes = 512 * 1024;

// Whether a thread of the pool's stack size starts now. The pool has no word for a thread that
// did not: it counts it as busy for ever, and waits for it when the program ends.
bool ThreadStarts() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread{};
    const bool started =
        pthread_create(
            &thread, &attributes, [](void*) -> void* { return nullptr; }, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace

int KeepPaintThreads(int wanted, std::chrono::milliseconds deadline) {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kStackBytes);
    // At most as many as are asked for here: each goes to a thread of its own, and any later
    // piece waits for one of them instead of a new thread that may never start.
    pool->setMaxThreadCount(wanted);
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    int started = 0;
    for (; started < wanted && ThreadStarts(); ++started) {
        pool->start([gate] {
            std::unique_lock lock(gate->mutex);
            ++gate->running;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
        });
    }
    std::unique_lock lock(gate->mutex);
    gate->changed.wait_for(lock, deadline, [&] { return gate->running == started; });
    gate->open = true;
    gate->changed.notify_all();
    if (started > 0) pool->setMaxThreadCount(started);
    return gate->running;
}

}  // namespace toolkit
