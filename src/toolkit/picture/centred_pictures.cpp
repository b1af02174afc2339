#include "toolkit/picture/centred_pictures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "picture/internal/decode.h"
#include "picture/internal/picture_data.h"
#include "picture/internal/probes.h"
#include "toolkit/host/drives.h"

namespace toolkit {

namespace {

// Done with a picture or with the error its decode threw; Abandoned when the fetch gave it up
// (not wanted any more, or past the budget), which leaves Load to decode it.
enum class Status { Queued, Running, Done, Abandoned };

struct Entry {
    std::string path;
    std::filesystem::path host;
    QSize view;
    Status status = Status::Queued;
    Picture picture;
    std::exception_ptr error;
    std::optional<FileStamp> stamp;  // of the file as the fetch opened it
    std::atomic<bool> cancel{false};
};

long long BytesOf(const Picture& picture) {
    return picture.IsEmpty() ? 0 : static_cast<long long>(picture.Pixels().sizeInBytes());
}

}  // namespace

struct CentredPictures::State {
    AheadLimits limits;
    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::shared_ptr<Entry>> entries;  // in the order they are wanted
    std::vector<Picture> given;  // pictures Load gave out, while something may still show them
    QImage spare;                // pixels nothing shows any more, for the next decode of that size
    bool stop = false;
    bool decoding = false;  // the thread is in a decode, whether or not it is still wanted
    bool running = false;   // the thread has not left
    int fetched = 0;
    int loadsWaiting = 0;  // Loads that wait for the fetch of their file
    std::thread worker;

    std::shared_ptr<Entry> Find(const std::string& path, const QSize& view) {
        for (const auto& entry : entries) {
            if (entry->path == path && entry->view == view) return entry;
        }
        return nullptr;
    }

    // Once the view has let go of a picture it showed, its pixels may be decoded over.
    void KeepSpare() {
        std::erase_if(given, [this](const Picture& picture) {
            if (!detail::PictureAccess::Unshared(picture)) return false;
            QImage pixels = picture.Pixels();
            if (spare.isNull()) spare = std::move(pixels);
            return true;
        });
    }

    long long HeldBytes() const {
        long long bytes = spare.sizeInBytes();
        for (const auto& entry : entries) bytes += BytesOf(entry->picture);
        return bytes;
    }

    detail::DecodeRequest RequestFor(const QSize& view) {
        detail::DecodeRequest request;
        request.view = view;
        request.reuse = std::move(spare);
        spare = QImage();
        return request;
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            std::shared_ptr<Entry> entry;
            changed.wait(lock, [&] {
                if (stop) return true;
                const auto next = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
                    return e->status == Status::Queued;
                });
                if (next != entries.end()) entry = *next;
                return entry != nullptr;
            });
            if (stop) {
                running = false;
                changed.notify_all();
                return;
            }
            entry->status = Status::Running;
            decoding = true;
            detail::DecodeRequest request = RequestFor(entry->view);
            request.cancel = &entry->cancel;
            request.admit = [this](long long bytes) {
                const std::lock_guard guard(mutex);
                if (HeldBytes() + bytes > limits.budget) throw detail::Abandoned{};
            };
            lock.unlock();
            Picture picture;
            std::exception_ptr error;
            std::optional<FileStamp> stamp;
            request.opened = &stamp;
            bool abandoned = false;
            try {
                picture = detail::MakePicture(detail::DecodeFile(entry->host, std::move(request)));
            } catch (const detail::Abandoned&) {
                abandoned = true;
            } catch (...) {
                // Said when the file is asked for, unless it has changed by then.
                error = std::current_exception();
            }
            lock.lock();
            decoding = false;
            entry->picture = std::move(picture);
            entry->error = error;
            entry->stamp = stamp;
            entry->status = abandoned ? Status::Abandoned : Status::Done;
            const bool done = !abandoned && !error;
            if (done) ++fetched;
            // Within budget with the rest held, or let go.
            if (HeldBytes() > limits.budget) {
                entry->picture = Picture();
                entry->status = Status::Abandoned;
            }
            changed.notify_all();
        }
    }

    // Stops and forgets the decodes not yet finished; finished ones stay.
    void DropUnfinished() {
        entries.remove_if([](const auto& entry) {
            if (entry->status == Status::Done) return false;
            entry->cancel = true;
            return true;
        });
    }
};

CentredPictures::CentredPictures(AheadLimits limits) : state_(std::make_shared<State>()) {
    state_->limits = limits;
}

CentredPictures::~CentredPictures() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.stop = true;
    for (const auto& entry : s.entries) entry->cancel = true;
    s.changed.notify_all();
    s.changed.wait_for(lock, detail::kLeaveWithin, [&] { return !s.running; });
    lock.unlock();
    if (s.worker.joinable()) s.worker.detach();
}

Picture CentredPictures::Load(const std::string& path, int viewWidth, int viewHeight) {
    State& s = *state_;
    const QSize view(viewWidth, viewHeight);
    const std::filesystem::path host = HostPath(path);
    std::unique_lock lock(s.mutex);
    s.KeepSpare();
    if (const std::shared_ptr<Entry> entry = s.Find(path, view)) {
        if (entry->status == Status::Running) {
            ++s.loadsWaiting;
            s.changed.wait(lock, [&] { return entry->status != Status::Running; });
            --s.loadsWaiting;
        }
        // Out of the list either way: shown now, or decoded anew below.
        s.entries.remove(entry);
        if (entry->status == Status::Done) {
            lock.unlock();
            const bool unchanged = StampOfHost(host) == entry->stamp;
            lock.lock();
            if (unchanged) {
                if (entry->error) std::rethrow_exception(entry->error);
                s.given.push_back(entry->picture);
                return entry->picture;
            }
        }
    }
    // Not fetched, or changed since: decoded here, once the fetch under way has noticed that it
    // is not wanted, so that two decodes never hold their memory at once. One that does not
    // notice is in a read that does not return, and holds no more than it has.
    s.DropUnfinished();
    s.changed.wait_for(lock, detail::kLeaveWithin, [&] { return !s.decoding; });
    detail::DecodeRequest request = s.RequestFor(view);
    lock.unlock();
    Picture picture = detail::MakePicture(detail::DecodeFile(host, std::move(request)));
    lock.lock();
    s.given.push_back(picture);
    return picture;
}

void CentredPictures::FetchAhead(const std::vector<std::string>& paths, int viewWidth,
                                 int viewHeight) {
    State& s = *state_;
    const QSize view(viewWidth, viewHeight);
    const std::lock_guard lock(s.mutex);
    s.KeepSpare();
    std::list<std::shared_ptr<Entry>> wanted;
    for (const std::string& path : paths) {
        if (wanted.size() >= s.limits.distance) break;
        std::shared_ptr<Entry> entry = s.Find(path, view);
        if (!entry) {
            entry = std::make_shared<Entry>();
            entry->path = path;
            entry->view = view;
            try {
                entry->host = HostPath(path);
            } catch (const std::exception&) {
                continue;  // no drive holds it: the open will say so
            }
        }
        wanted.push_back(entry);
    }
    for (const auto& entry : s.entries) {
        if (std::find(wanted.begin(), wanted.end(), entry) == wanted.end()) entry->cancel = true;
    }
    s.entries = std::move(wanted);
    if (!s.worker.joinable() && !s.entries.empty() && s.limits.workers > 0) {
        try {
            // The thread holds the state, so that it outlives the caller's object when a read
            // keeps it.
            s.worker = std::thread([state = state_] { state->Work(); });
            s.running = true;
        } catch (const std::system_error&) {
            // No thread: what stays queued is decoded by Load when it is asked for.
        }
    }
    s.changed.notify_all();
}

void CentredPictures::Clear() {
    State& s = *state_;
    const std::lock_guard lock(s.mutex);
    for (const auto& entry : s.entries) entry->cancel = true;
    s.entries.clear();
    s.given.clear();
    s.spare = QImage();
}

int detail::CentredPicturesProbe::Fetched(const CentredPictures& pictures) {
    const std::lock_guard lock(pictures.state_->mutex);
    return pictures.state_->fetched;
}

int detail::CentredPicturesProbe::LoadsWaiting(const CentredPictures& pictures) {
    const std::lock_guard lock(pictures.state_->mutex);
    return pictures.state_->loadsWaiting;
}

bool detail::CentredPicturesProbe::Fetching(const CentredPictures& pictures) {
    const std::lock_guard lock(pictures.state_->mutex);
    return pictures.state_->decoding;
}

}  // namespace toolkit
