#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"

namespace testsupport {

// The opens and closes of the files in one folder, by anyone, in the order they happened.
class FileWatch {
  public:
    enum class What { Open, Close };
    struct Event {
        What what;
        std::string name;
    };

    explicit FileWatch(const std::filesystem::path& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            throw std::runtime_error("inotify failed");
        }
    }
    ~FileWatch() { ::close(fd_); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Everything seen so far.
    const std::vector<Event>& Events() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    events_.push_back({(event->mask & IN_OPEN) ? What::Open : What::Close,
                                       std::string(event->name)});
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return events_;
    }
    int Count(What what, const std::string& name) {
        int count = 0;
        for (const Event& event : Events()) count += event.what == what && event.name == name;
        return count;
    }
    // The names opened since event number `from`, in order.
    std::vector<std::string> OpenedSince(size_t from) {
        std::vector<std::string> names;
        const auto& all = Events();
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].what == What::Open) names.push_back(all[i].name);
        }
        return names;
    }
    // Waits, pumping events, until `name` has been closed `times` times.
    bool WaitClosed(const std::string& name, int times = 1) {
        return WaitUntil([&] { return Count(What::Close, name) >= times; });
    }

  private:
    int fd_ = -1;
    std::vector<Event> events_;
};

// A FIFO in place of a file. Should a reader block on it (opening a FIFO to read waits for a
// writer), a writer comes after a few seconds and goes at once, so that the reader sees the
// end and a test that would hang for good fails instead.
class Fifo {
  public:
    explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::remove(path_);
        if (mkfifo(path_.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
        rescuer_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (ended_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) return;
            while (
                !ended_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; })) {
                // Succeeds only while someone waits to read it.
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    rescued_ = true;
                    ::close(fd);
                }
            }
        });
    }
    ~Fifo() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        rescuer_.join();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    // Whether a reader had blocked on it.
    bool Rescued() const { return rescued_; }

  private:
    std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::atomic<bool> rescued_{false};
    std::thread rescuer_;
};

}  // namespace testsupport
