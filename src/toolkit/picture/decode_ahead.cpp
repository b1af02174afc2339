#include "toolkit/picture/decode_ahead.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "coefficient_pool.h"
#include "decode.h"
#include "picture_data.h"
#include "probes.h"
#include "toolkit/host/drives.h"

namespace toolkit {

struct DecodeAhead::State {
    enum class Status { Waiting, Running, Done };
    struct Slot {
        std::filesystem::path host;
        std::exception_ptr error;  // also for a path no drive holds
        Status status = Status::Waiting;
        Picture picture;
        std::optional<FileStamp> stamp;  // of the file the worker read
    };

    int coverSide = 0;
    Prepare prepare;
    AheadLimits limits;
    std::vector<Slot> files;

    // Three kinds of waiting, each woken alone, so that a step of the caller wakes one worker
    // and not every thread that waits.
    std::mutex mutex;
    std::condition_variable work;    // workers, for a file to start
    std::condition_variable done;    // the caller, for its file
    std::condition_variable budget;  // workers, for room in limits.budget
    size_t nextToStart = 0;          // the first slot nobody has started
    size_t nextToTake = 0;           // the caller takes the files from here on
    long long held = 0;              // bytes the workers' decodes hold
    int finished = 0;
    std::atomic<bool> cancel{false};
    std::vector<std::thread> threads;
    // The run's progressive JPEGs take turns in the same pages, which go back with the run.
    std::unique_ptr<detail::CoefficientPool> coefficients;

    // Marks the slot as started and moves nextToStart past every started one; the caller holds
    // the lock.
    size_t MarkStarted(size_t index) {
        files[index].status = Status::Running;
        while (nextToStart < files.size() && files[nextToStart].status != Status::Waiting) {
            ++nextToStart;
        }
        return index;
    }

    // The file decoded and prepared as the caller wants it.
    Picture Prepared(const Slot& slot, std::function<void(long long)> admit,
                     const std::atomic<bool>* stop, std::optional<FileStamp>* opened) const {
        if (slot.error) std::rethrow_exception(slot.error);
        detail::DecodeRequest request;
        request.coverSide = coverSide;
        request.admit = std::move(admit);
        request.coefficients = coefficients.get();
        request.cancel = stop;
        request.opened = opened;
        Picture decoded = detail::MakePicture(detail::DecodeFile(slot.host, std::move(request)));
        return prepare ? prepare(decoded) : decoded;
    }

    // Whether a worker may start the next file: there is one, within the distance.
    bool NextMayStart() const {
        return nextToStart < files.size() && nextToStart < nextToTake + limits.distance;
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return cancel || NextMayStart(); });
            if (cancel) return;
            Slot& slot = files[MarkStarted(nextToStart)];
            lock.unlock();
            long long mine = 0;
            auto admit = [this, &mine](long long bytes) {
                std::unique_lock wait(mutex);
                budget.wait(wait,
                            [&] { return cancel || held == 0 || held + bytes <= limits.budget; });
                if (cancel) throw detail::Abandoned{};
                held += bytes;
                mine += bytes;
            };
            Picture picture;
            std::exception_ptr error;
            std::optional<FileStamp> stamp;
            try {
                picture = Prepared(slot, admit, &cancel, &stamp);
            } catch (const detail::Abandoned&) {
                error = std::make_exception_ptr(std::runtime_error("abandoned"));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            held -= mine;
            slot.picture = std::move(picture);
            slot.error = error;
            slot.stamp = stamp;
            slot.status = Status::Done;
            ++finished;
            done.notify_one();
            if (mine > 0) budget.notify_all();
        }
    }
};

DecodeAhead::DecodeAhead(std::vector<std::string> paths, int coverSide, Prepare prepare,
                         AheadLimits limits)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.coverSide = coverSide;
    s.prepare = std::move(prepare);
    s.limits = limits;
    s.coefficients = std::make_unique<detail::CoefficientPool>(limits.workers, limits.budget);
    s.files.resize(paths.size());
    // Host paths here, on the caller's thread: the workers never read the drive table.
    for (size_t i = 0; i < paths.size(); ++i) {
        try {
            s.files[i].host = HostPath(paths[i]);
        } catch (...) {
            s.files[i].error = std::current_exception();
        }
    }
    const size_t workers =
        std::min<size_t>(static_cast<size_t>(std::max(0, limits.workers)), paths.size());
    // A thread the system cannot start is one worker fewer; with none, the caller decodes each
    // file at its turn.
    try {
        while (s.threads.size() < workers) s.threads.emplace_back([&s] { s.Work(); });
    } catch (const std::system_error&) {
    }
}

DecodeAhead::~DecodeAhead() {
    State& s = *state_;
    {
        const std::lock_guard lock(s.mutex);
        s.cancel = true;
    }
    s.work.notify_all();
    s.budget.notify_all();
    for (auto& thread : s.threads) thread.join();
}

Picture DecodeAhead::Take(std::size_t index) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (index >= s.files.size()) throw std::out_of_range("DecodeAhead::Take");
    if (index + 1 > s.nextToTake) {
        const size_t opened = index + 1 - s.nextToTake;
        s.nextToTake = index + 1;
        // Each step of the caller lets one more file start, as a rule.
        if (opened == 1) {
            s.work.notify_one();
        } else {
            s.work.notify_all();
        }
    }
    State::Slot& slot = s.files[index];
    if (slot.status != State::Status::Waiting) {
        s.done.wait(lock, [&] { return slot.status == State::Status::Done; });
        const std::exception_ptr error = std::exchange(slot.error, nullptr);
        Picture picture = std::move(slot.picture);
        slot.picture = Picture();
        lock.unlock();
        // The worker's result stands for the file only while it is still the file the worker
        // read; a file deleted, rewritten or replaced since is read again now, at its turn.
        if (StampOfHost(slot.host) == slot.stamp) {
            if (error) std::rethrow_exception(error);
            return picture;
        }
        return s.Prepared(slot, nullptr, nullptr, nullptr);
    }
    // Nobody has started it: no worker is free, or there is none. Decode it here.
    s.MarkStarted(index);
    lock.unlock();
    std::exception_ptr error;
    Picture picture;
    try {
        picture = s.Prepared(slot, nullptr, nullptr, nullptr);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    slot.status = State::Status::Done;
    if (error) std::rethrow_exception(error);
    return picture;
}

int detail::DecodeAheadProbe::Finished(const DecodeAhead& ahead) {
    const std::lock_guard lock(ahead.state_->mutex);
    return ahead.state_->finished;
}

int DecodeAhead::Workers() const { return static_cast<int>(state_->threads.size()); }

}  // namespace toolkit
