/*
 * Takes stamps (device, inode, size and times) of regular files, either at once or on a background
 * thread, so that a stat that hangs need not hold up the caller. Ask queues a list of paths and
 * starts one detached thread the first time; the thread answers the asks in the order they came,
 * and Wait gives an answer a limited time to arrive. One mutex guards the queue and the answered
 * flags, so an ask's stamps are complete to read once Wait has returned true for it.
 */
#include "toolkit/host/file_stamp.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "toolkit/host/drives.h"

namespace toolkit {

namespace {

// 2 s and 5 ns give 2'000'000'005; the cast comes first so that the product is made in 64 bits.
std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::optional<FileStamp> StampFrom(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modifiedNanoseconds = Nanoseconds(status.st_mtim);
    stamp.changedNanoseconds = Nanoseconds(status.st_ctim);
    return stamp;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    std::optional<std::filesystem::path> host;
    try {
        host = Drives().ToHost(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!host) return std::nullopt;
    return StampOfHost(*host);
}

std::optional<FileStamp> StampOfHost(const std::filesystem::path& hostPath) {
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0) return std::nullopt;
    return StampFrom(status);
}

// Stamps the file the descriptor holds, even when its path has since been given to another file.
std::optional<FileStamp> StampOfOpen(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return StampFrom(status);
}

struct StampTaker::State {
    // Each ask handed out is one of these, so that Wait finds its answer without a search.
    struct Pending : StampAsk {
        bool answered = false;  // under the mutex
    };
    std::mutex mutex;
    std::condition_variable asked;
    std::condition_variable answered;
    std::deque<std::shared_ptr<Pending>> queue;
    // Set under the mutex; read between the stamps of one ask too.
    std::atomic<bool> stop{false};
    bool started = false;
    bool threadless = false;

    // Stamps stand in the order of the paths, nullopt where there is no regular file; a stop
    // between two leaves the list short.
    static void Answer(StampAsk& ask, const std::atomic<bool>* stop) {
        ask.stamps.reserve(ask.paths.size());
        for (const auto& path : ask.paths) {
            if (stop && stop->load()) break;
            ask.stamps.push_back(StampOfHost(path));
        }
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            asked.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) return;
            const std::shared_ptr<Pending> pending = queue.front();
            queue.pop_front();
            // Unlocked while it stats, or a hanging file would block Ask, the destructor and the
            // time limit in Wait.
            lock.unlock();
            Answer(*pending, &stop);
            lock.lock();
            pending->answered = true;
            answered.notify_all();
        }
    }
};

StampTaker::StampTaker() : state_(std::make_shared<State>()) {}

StampTaker::~StampTaker() {
    {
        const std::lock_guard lock(state_->mutex);
        // Set under the mutex, so that it cannot fall between the thread's check and its sleep,
        // where the notify would be lost.
        state_->stop = true;
    }
    state_->asked.notify_all();
}

std::shared_ptr<const StampAsk> StampTaker::Ask(std::vector<std::filesystem::path> hostPaths) {
    auto pending = std::make_shared<State::Pending>();
    pending->paths = std::move(hostPaths);
    State& s = *state_;
    const std::lock_guard lock(s.mutex);
    if (!s.started && !s.threadless) {
        try {
            // The thread holds the state, so that it outlives the taker when a stat keeps it.
            std::thread([state = state_] { state->Work(); }).detach();
            s.started = true;
        } catch (const std::system_error&) {
            // Stays set: later asks try no thread either, and Wait answers them itself.
            s.threadless = true;
        }
    }
    if (s.threadless) return pending;
    s.queue.push_back(pending);
    s.asked.notify_one();
    return pending;
}

bool StampTaker::Wait(const std::shared_ptr<const StampAsk>& ask, std::chrono::milliseconds most) {
    State& s = *state_;
    if (!ask) return false;
    // Made as a Pending by Ask, and never const there.
    const auto pending = std::const_pointer_cast<State::Pending>(
        std::static_pointer_cast<const State::Pending>(ask));
    std::unique_lock lock(s.mutex);
    if (s.threadless) {
        if (!pending->answered) {
            // Runs on the caller's thread, where `most` does not limit it.
            State::Answer(*pending, nullptr);
            pending->answered = true;
        }
        return true;
    }
    // False when the time runs out; the ask stays open and can be waited for again.
    return s.answered.wait_for(lock, most, [&] { return pending->answered; });
}

}  // namespace toolkit
