#include "toolkit/picture/decode_ahead.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "cores.h"
#include "decode.h"
#include "picture_data.h"
#include "toolkit/host/drives.h"

namespace toolkit {

namespace {

// What the workers' decodes may hold at once; one decode larger than that runs alone.
constexpr long long kWorkerBudget = 256LL << 20;

}  // namespace

struct DecodeAhead::State {
    enum class Status { Waiting, Running, Done };
    struct Slot {
        std::filesystem::path host;
        std::exception_ptr error;  // also for a path no drive holds
        Status status = Status::Waiting;
        Picture picture;
    };

    int canvasWidth = 0;
    int canvasHeight = 0;
    Place place;
    std::vector<Slot> files;
    size_t ahead = 0;  // how far past the caller's place the workers may start

    // Three kinds of waiting, each woken alone: with a dozen workers and small files, one signal
    // for all woke every thread at every step, and the run spent its time switching between them.
    std::mutex mutex;
    std::condition_variable work;    // workers, for a file to start
    std::condition_variable done;    // the caller, for its file
    std::condition_variable budget;  // workers, for room in kWorkerBudget
    size_t nextToStart = 0;          // the first slot nobody has started
    size_t nextToTake = 0;           // the caller takes the files from here on
    long long held = 0;              // bytes the workers' decodes hold
    int finished = 0;
    std::atomic<bool> cancel{false};
    std::vector<std::thread> threads;

    // The slot to start next, marked as started; the caller holds the lock.
    size_t Claim(size_t index) {
        files[index].status = Status::Running;
        while (nextToStart < files.size() && files[nextToStart].status != Status::Waiting) {
            ++nextToStart;
        }
        return index;
    }

    // The file decoded and stretched into its place, as the caller's StretchBlt will ask for it.
    Picture Prepare(const Slot& slot, std::function<void(long long)> admit,
                    const std::atomic<bool>* stop) const {
        if (slot.error) std::rethrow_exception(slot.error);
        detail::DecodeRequest request;
        request.coverSide = canvasWidth;
        request.admit = std::move(admit);
        request.cancel = stop;
        Picture decoded = detail::MakePicture(detail::DecodeFile(slot.host, std::move(request)));
        const detail::PictureData& data = *detail::PictureAccess::Of(decoded);
        const Placement p = place(data.width, data.height);
        const QRect target(p.x, p.y, p.width, p.height);
        const QSize canvas(canvasWidth, canvasHeight);
        detail::PictureData made;
        made.width = data.width;
        made.height = data.height;
        made.area = QRectF(0, 0, data.width, data.height);
        if (target.isEmpty()) {
            // Nothing will be drawn: only the size is needed.
            made.pixels = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            made.pixels.fill(Qt::transparent);
            return detail::PictureAccess::Make(std::move(made));
        }
        if (!QRect(QPoint(0, 0), canvas).contains(target)) return decoded;
        detail::Stretched stretched = detail::StretchPixels(
            canvas, target, data.pixels, detail::PixelRect(data, 0, 0, data.width, data.height));
        if (stretched.pixels.isNull()) return decoded;
        made.pixels = std::move(stretched.pixels);
        made.stretchedInto = target;
        made.stretchedCanvas = canvas;
        return detail::PictureAccess::Make(std::move(made));
    }

    bool Startable() const {
        return nextToStart < files.size() && nextToStart < nextToTake + ahead;
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return cancel || Startable(); });
            if (cancel) return;
            Slot& slot = files[Claim(nextToStart)];
            lock.unlock();
            long long mine = 0;
            auto admit = [this, &mine](long long bytes) {
                std::unique_lock wait(mutex);
                budget.wait(wait,
                            [&] { return cancel || held == 0 || held + bytes <= kWorkerBudget; });
                if (cancel) throw detail::Abandoned{};
                held += bytes;
                mine += bytes;
            };
            Picture picture;
            std::exception_ptr error;
            try {
                picture = Prepare(slot, admit, &cancel);
            } catch (const detail::Abandoned&) {
                error = std::make_exception_ptr(std::runtime_error("abandoned"));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            held -= mine;
            slot.picture = std::move(picture);
            slot.error = error;
            slot.status = Status::Done;
            ++finished;
            done.notify_one();
            if (mine > 0) budget.notify_all();
        }
    }
};

DecodeAhead::DecodeAhead(std::vector<std::string> paths, int canvasWidth, int canvasHeight,
                         Place place, int workers)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.canvasWidth = canvasWidth;
    s.canvasHeight = canvasHeight;
    s.place = std::move(place);
    s.files.resize(paths.size());
    // Host paths here, on the caller's thread: the workers never read the drive table.
    for (size_t i = 0; i < paths.size(); ++i) {
        try {
            s.files[i].host = HostPath(paths[i]);
        } catch (...) {
            s.files[i].error = std::current_exception();
        }
    }
    if (workers < 0) workers = DecodeWorkers();
    workers = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), paths.size()));
    s.ahead = 2 * static_cast<size_t>(workers) + 2;
    for (int i = 0; i < workers; ++i) s.threads.emplace_back([&s] { s.Work(); });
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
    if (slot.status == State::Status::Waiting) {
        // Nobody has started it: no worker is free, or there is none. Decode it here.
        s.Claim(index);
        lock.unlock();
        std::exception_ptr error;
        Picture picture;
        try {
            picture = s.Prepare(slot, nullptr, nullptr);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        slot.status = State::Status::Done;
        if (error) std::rethrow_exception(error);
        return picture;
    }
    s.done.wait(lock, [&] { return slot.status == State::Status::Done; });
    const std::exception_ptr error = std::exchange(slot.error, nullptr);
    Picture picture = std::move(slot.picture);
    slot.picture = Picture();
    if (error) std::rethrow_exception(error);
    return picture;
}

int DecodeAhead::Finished() const {
    const std::lock_guard lock(state_->mutex);
    return state_->finished;
}

int DecodeAhead::Workers() const { return static_cast<int>(state_->threads.size()); }

}  // namespace toolkit
