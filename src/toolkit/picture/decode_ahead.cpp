#include "toolkit/picture/decode_ahead.h"

#include <time.h>

#include <atomic>
#include <chrono>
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

namespace {

// The processor time of the calling thread, which waiting for a lock or a page does not count.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

struct DecodeAhead::State {
    enum class Status { Waiting, Running, Done };
    struct Slot {
        std::filesystem::path host;
        std::exception_ptr error;  // also for a path no drive holds
        Status status = Status::Waiting;
        Picture picture;
        detail::FileStamp stamp;  // of the file the worker read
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

    // Whether handing files to the workers pays, measured in the run by the caller's own pace,
    // in seconds a file taken. For files that cost little (small or broken ones), waking a
    // worker, taking the picture across and checking the file again can cost more than the
    // decode, and six workers contending for the allocator and the unwinder more than one
    // thread alone. The two ways take turns: a stretch of the faster one, then a short trial of
    // the other. Decoding here is tried only where a worker's file takes less processor time
    // than two of the caller's files take it (never for photos); a trial that falls well
    // behind ends early, and each trial lost waits twice as long for the next.
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kFirstStretch = 16;
    static constexpr size_t kStretch = 512;
    static constexpr size_t kLongestStretch = 8192;
    static constexpr size_t kTrial = 8;
    bool inlineMode = false;  // the caller decodes each file; the workers wait
    bool timing = false;      // the phase's first file has been taken
    bool trying = false;      // the phase is a trial of the other way
    // The first stretch has been timed. Until then the workers keep to a short window, and the
    // files they start while they all come up are not timed.
    bool settled = false;
    size_t phaseStart = 0;  // the phase times the files from here; those before were started
    size_t phaseLength = kFirstStretch;
    size_t phaseEnd = 0;
    size_t stretch = kStretch;
    Clock::time_point phaseTime;
    double aheadPace = 0;
    double inlinePace = 0;
    double workSeconds = 0;  // the processor time of the workers' files in this phase
    size_t workFiles = 0;

    // At the caller's take of file `index`, the lock held: times the phase, and at its end
    // chooses the next.
    void Pace(size_t index) {
        if (threads.empty() || index < phaseStart) return;
        if (!settled && index < 2 * threads.size()) return;
        if (!timing) {
            timing = true;
            phaseStart = index;
            phaseEnd = index + phaseLength;
            phaseTime = Clock::now();
            return;
        }
        const size_t timed = index - phaseStart;
        if (timed == 0) return;
        const double pace = std::chrono::duration<double>(Clock::now() - phaseTime).count() /
                            static_cast<double>(timed);
        // Falling behind twice the other way's pace: decoding here after eight files, or at
        // once in a trial; a trial of the workers after two.
        const bool behind = inlineMode ? timed >= (trying ? 1 : 8) && pace > 2 * aheadPace
                                       : trying && timed >= 2 && pace > 2 * inlinePace;
        if (index < phaseEnd && !behind) return;
        (inlineMode ? inlinePace : aheadPace) = pace;
        const double work = workFiles > 0 ? workSeconds / static_cast<double>(workFiles) : 0;
        workSeconds = 0;
        workFiles = 0;
        if (!trying && !inlineMode && work >= 2 * pace) {
            return NextPhase(index, false, kStretch, false);
        }
        if (!trying) return NextPhase(index, !inlineMode, kTrial, true);
        const bool inlineFaster = inlinePace < aheadPace;
        stretch = inlineFaster == inlineMode ? kStretch : std::min(2 * stretch, kLongestStretch);
        NextPhase(index, inlineFaster, stretch, false);
    }

    void NextPhase(size_t index, bool inlineNext, size_t length, bool trial) {
        // Back to the workers, or their window grown: all of them may start.
        const bool resume = (inlineMode || !settled || trying) && !inlineNext;
        settled = true;
        inlineMode = inlineNext;
        timing = false;
        trying = trial;
        phaseLength = length;
        // The files the workers have started already are not the caller's to time.
        phaseStart = inlineNext ? std::max(index, nextToStart) : index;
        Pace(index);
        if (resume) work.notify_all();
    }

    // The slot to start next, marked as started; the caller holds the lock.
    size_t Claim(size_t index) {
        files[index].status = Status::Running;
        while (nextToStart < files.size() && files[nextToStart].status != Status::Waiting) {
            ++nextToStart;
        }
        return index;
    }

    // The file decoded and prepared as the caller wants it. `admit` is told what the decode
    // will hold, `decodedHolds` what the decoded picture holds while it is prepared.
    Picture Prepared(const Slot& slot, std::function<void(long long)> admit,
                     const std::atomic<bool>* stop, detail::FileStamp* opened,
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
    // decodes, what its decode says it will hold at its largest (for a progressive JPEG, its
    // coefficients for the whole picture); once decoded, only its pixels, until they are
    // prepared. `mine` is what the worker's picture counts for now.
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

    bool Startable() const {
        // A trial of the workers keeps to one file each: what they start past it is not timed.
        const size_t window = settled && !trying ? limits.distance
                              : settled          ? std::min(limits.distance, threads.size())
                                        : std::min(limits.distance, 2 * threads.size() + 2);
        return !inlineMode && nextToStart < files.size() && nextToStart < nextToTake + window;
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return cancel || Startable(); });
            if (cancel) return;
            Slot& slot = files[Claim(nextToStart)];
            lock.unlock();
            long long mine = 0;
            auto admit = [this, &mine](long long bytes) { Hold(bytes, mine); };
            auto decodedHolds = [this, &mine](long long bytes) { Settle(bytes, mine); };
            Picture picture;
            std::exception_ptr error;
            detail::FileStamp stamp;
            const double started = ThreadSeconds();
            try {
                picture = Prepared(slot, admit, &cancel, &stamp, decodedHolds);
            } catch (const detail::Abandoned&) {
                error = std::make_exception_ptr(std::runtime_error("abandoned"));
            } catch (...) {
                error = std::current_exception();
            }
            const double took = ThreadSeconds() - started;
            lock.lock();
            workSeconds += took;
            ++workFiles;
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
    s.Pace(index);
    if (index + 1 > s.nextToTake) {
        const size_t opened = index + 1 - s.nextToTake;
        s.nextToTake = index + 1;
        // Each step of the caller lets one more file start, as a rule; none while it decodes
        // them itself.
        if (s.inlineMode) {
            // The workers wait for the next phase.
        } else if (opened == 1) {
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
        if (detail::StampOf(slot.host) == slot.stamp) {
            if (error) std::rethrow_exception(error);
            return picture;
        }
        return s.Prepared(slot, nullptr, nullptr, nullptr);
    }
    // Nobody has started it: no worker is free, or there is none. Decode it here.
    s.Claim(index);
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
