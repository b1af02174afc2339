#include "toolkit/picture/decode_ahead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "picture/internal/coefficient_pool.h"
#include "picture/internal/decode.h"
#include "picture/internal/picture_data.h"
#include "picture/internal/probes.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/file_stamp.h"

namespace toolkit {

struct DecodeAhead::State {
    enum class Status { Waiting, Running, Done };
    struct Slot {
        std::filesystem::path host;
        std::exception_ptr error;  // also for a path no drive holds
        Status status = Status::Waiting;
        Picture picture;
        std::optional<FileStamp> stamp;  // of the file the worker read
        bool abandoned = false;          // the worker gave it up: the caller decodes it
        // The file's stamp at the caller's turn, asked of the stamp taker.
        std::shared_ptr<const StampAsk> recheck;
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
    std::condition_variable ended;   // the end of the run, for the workers to leave
    size_t nextToStart = 0;          // the first slot nobody has started
    size_t nextToTake = 0;           // the caller takes the files from here on
    long long held = 0;              // bytes the workers' decodes hold
    int finished = 0;
    int idle = 0;     // workers waiting for a file to start
    int running = 0;  // workers not yet gone
    std::atomic<bool> cancel{false};
    std::vector<std::thread> threads;
    // The run's progressive JPEGs take turns in the same pages, which go back with the run.
    std::unique_ptr<detail::CoefficientPool> coefficients;
    // Stats at the caller's turn, never on the caller's thread while workers run.
    StampTaker stamps;

    // Marks the next slot to start as started, moves nextToStart past every started one, and
    // gives the slot; the caller holds the lock.
    size_t StartNext() {
        const size_t index = nextToStart;
        files[index].status = Status::Running;
        while (nextToStart < files.size() && files[nextToStart].status != Status::Waiting) {
            ++nextToStart;
        }
        return index;
    }

    // The file decoded and prepared as the caller wants it. `admit` is told what the decode
    // will hold, `decodedHolds` what the decoded picture holds while it is prepared.
    Picture Prepared(const Slot& slot, std::function<void(long long)> admit,
                     const std::atomic<bool>* stop, std::optional<FileStamp>* opened,
                     const std::function<void(long long)>& decodedHolds = nullptr) const {
        if (slot.error) std::rethrow_exception(slot.error);
        detail::DecodeRequest request;
        request.coverSide = coverSide;
        request.admit = std::move(admit);
        request.coefficients = coefficients.get();
        request.cancel = stop;
        request.opened = opened;
        Picture decoded = detail::MakePicture(detail::DecodeFile(slot.host, std::move(request)));
        if (decodedHolds) decodedHolds(decoded.Pixels().sizeInBytes());
        return prepare ? prepare(decoded) : decoded;
    }

    // What a worker's picture in flight counts for in the budget, in this one place: while it
    // decodes, what its decode says it will hold at its largest (for a progressive JPEG, the
    // coefficients it keeps); once decoded, only its pixels, until they are prepared. `mine` is
    // what the worker's picture counts for now.
    void Hold(long long bytes, long long& mine) {
        std::unique_lock wait(mutex);
        budget.wait(wait, [&] { return cancel || held == 0 || held + bytes <= limits.budget; });
        if (cancel) throw detail::Abandoned{};
        held += bytes;
        mine += bytes;
    }
    void Settle(long long bytes, long long& mine) {
        const std::lock_guard lock(mutex);
        held += bytes - mine;
        mine = bytes;
        budget.notify_all();
    }

    // Whether a worker may start the next file: there is one, within the distance.
    bool NextMayStart() const {
        return nextToStart < files.size() && nextToStart < nextToTake + limits.distance;
    }

    // The caller decodes the files itself: no worker runs, or none may start one.
    bool CallerDecodes() const { return threads.empty() || limits.distance == 0; }

    // The caller's place is at `index` now: the workers may start the files up to the distance.
    void Want(size_t index) {
        if (index >= files.size()) throw std::out_of_range("DecodeAhead::Take");
        if (index + 1 <= nextToTake) return;
        const size_t opened = index + 1 - nextToTake;
        nextToTake = index + 1;
        // Each step of the caller lets one more file start, as a rule.
        if (opened == 1) {
            work.notify_one();
        } else {
            work.notify_all();
        }
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            work.wait(lock, [this] { return cancel || NextMayStart(); });
            --idle;
            if (cancel) {
                --running;
                ended.notify_all();
                return;
            }
            Slot& slot = files[StartNext()];
            lock.unlock();
            long long mine = 0;
            auto admit = [this, &mine](long long bytes) { Hold(bytes, mine); };
            auto decodedHolds = [this, &mine](long long bytes) { Settle(bytes, mine); };
            Picture picture;
            std::exception_ptr error;
            std::optional<FileStamp> stamp;
            bool abandoned = false;
            try {
                picture = Prepared(slot, admit, &cancel, &stamp, decodedHolds);
            } catch (const detail::Abandoned&) {
                abandoned = true;
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            held -= mine;
            slot.picture = std::move(picture);
            slot.error = error;
            slot.stamp = stamp;
            slot.abandoned = abandoned;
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
    // Each worker holds the state: one left behind in a read outlives the caller's object.
    try {
        while (s.threads.size() < workers) {
            s.threads.emplace_back([state = state_] { state->Work(); });
            const std::lock_guard lock(s.mutex);
            ++s.running;
        }
    } catch (const std::system_error&) {
    }
}

DecodeAhead::~DecodeAhead() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.cancel = true;
    s.work.notify_all();
    s.budget.notify_all();
    // A decode notices the cancel within a few rows; a worker that has not left by then is in a
    // read the medium does not answer, and is left behind.
    s.ended.wait_for(lock, detail::kLeaveWithin, [&] { return s.running == 0; });
    lock.unlock();
    for (auto& thread : s.threads) thread.detach();
}

bool DecodeAhead::Ready(std::size_t index, std::chrono::milliseconds most) {
    State& s = *state_;
    const auto deadline = std::chrono::steady_clock::now() + most;
    std::unique_lock lock(s.mutex);
    s.Want(index);
    if (s.CallerDecodes()) return true;
    State::Slot& slot = s.files[index];
    if (!s.done.wait_until(lock, deadline, [&] { return slot.status == State::Status::Done; })) {
        return false;
    }
    if (slot.abandoned) return true;
    // The worker's result stands for the file only while it is still the file the worker read.
    if (!slot.recheck) slot.recheck = s.stamps.Ask({slot.host});
    const std::shared_ptr<const StampAsk> recheck = slot.recheck;
    lock.unlock();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return s.stamps.Wait(recheck, std::max(left, std::chrono::milliseconds(0)));
}

Picture DecodeAhead::Take(std::size_t index) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.Want(index);
    State::Slot& slot = s.files[index];
    if (s.CallerDecodes()) {
        lock.unlock();
        return s.Prepared(slot, nullptr, nullptr, nullptr);
    }
    lock.unlock();
    while (!Ready(index, std::chrono::hours(1))) {
    }
    lock.lock();
    const std::exception_ptr error = std::exchange(slot.error, nullptr);
    Picture picture = std::exchange(slot.picture, Picture());
    const bool abandoned = slot.abandoned;
    const std::shared_ptr<const StampAsk> recheck = slot.recheck;
    lock.unlock();
    // A file deleted, rewritten or replaced since the worker read it is read again now.
    if (!abandoned && recheck->stamps.size() == 1 && recheck->stamps[0] == slot.stamp) {
        if (error) std::rethrow_exception(error);
        return picture;
    }
    return s.Prepared(slot, nullptr, nullptr, nullptr);
}

int detail::DecodeAheadProbe::Finished(const DecodeAhead& ahead) {
    const std::lock_guard lock(ahead.state_->mutex);
    return ahead.state_->finished;
}

int detail::DecodeAheadProbe::Idle(const DecodeAhead& ahead) {
    const std::lock_guard lock(ahead.state_->mutex);
    return ahead.state_->idle;
}

int DecodeAhead::Workers() const { return static_cast<int>(state_->threads.size()); }

}  // namespace toolkit
