#include "thumbs/build_run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "main/frm_main.h"
#include "thumbs/draw_thumbnail.h"
#include "thumbs/grid.h"
#include "toolkit/host/cores.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"
#include "toolkit/host/file_stamp.h"
#include "toolkit/host/memory.h"
#include "toolkit/picture/decode_ahead.h"
#include "toolkit/window/application.h"

namespace thumbs {

namespace {

class RunningFlag {
  public:
    explicit RunningFlag(RunState& state) : state_(state) { state_.running = true; }
    ~RunningFlag() { state_.running = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

  private:
    RunState& state_;
};

// The count is 16-bit: a folder of more pictures than that gets the first 32767 of them.
std::int16_t FileCount(const toolkit::FileList& file) {
    return static_cast<std::int16_t>(
        std::min<int>(file.ListCount(), std::numeric_limits<std::int16_t>::max()));
}

// A worker for each core, and one on a single core too, where it takes turns with the run.
// Sixteen files each ahead of the run, so that one slow progressive photo holds up only
// the run and not them. The budget holds the whole-picture coefficients of several progressive
// photos at once; one larger than all of it decodes alone. bench/README.md has the figures.
toolkit::AheadLimits RunLimits() {
    toolkit::AheadLimits limits;
    const int cores = toolkit::CoresAvailable();
    // The run's own thread then never reads a file: a medium that stops answering holds a
    // worker, not the window.
    limits.workers = std::max(cores, 1);
    limits.distance = 16 * static_cast<std::size_t>(limits.workers) + 2;
    limits.budget = 256LL << 20;
    return limits;
}

// How long the run waits for the outside world between two pumps of the events: a frame.
constexpr std::chrono::milliseconds kPumpEvery{16};

// Set up: the hourglass, Stop instead of Show, and the image list and the grid emptied.
void SetUp(main_window::frmMain& main, app::Module& module) {
    main.SetMousePointer(toolkit::MousePointer::Hourglass);
    main.ImageList1.ListImages.Clear();
    module.intThumbCount = 0;
    main.cmdCancel.SetEnabled(true);
    main.cmdShow.SetEnabled(false);
    for (int i = 0; i <= module.intLastButton; ++i) {
        main.Command1(i).SetPicture(toolkit::Picture());
        main.Command1(i).SetCaption("");
        main.Command1(i).SetVisible(false);
        main.Command1(i).Refresh();
    }
}

// The kept thumbnail's key: the file as it is now and the canvas it was drawn for. Empty when
// the file is not there to tell.
std::string KeptKey(const std::optional<toolkit::FileStamp>& stamp, int width, int height) {
    if (!stamp) return {};
    std::string key;
    auto add = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    add(stamp->device);
    add(stamp->inode);
    add(stamp->size);
    add(stamp->modifiedNanoseconds);
    add(stamp->changedNanoseconds);
    add(width);
    add(height);
    return key;
}

// How a wait of the run for the outside world ended: the user may stop the run, close the
// window or go to another folder while it waits.
enum class Waited { Done, Stopped, Closed, Overrun };

// Notice an overrun: another folder (or the same one entered anew) emptied the list and the grid
// and set the buttons for itself; this run's names and count mean nothing there.
bool Overrun(const main_window::frmMain& main, std::int16_t drawn, const std::string& listed) {
    return main.ImageList1.ListImages.Count() != drawn || main.File.Path() != listed;
}

// Pumps events until `ready` says yes (each call may wait a little) or the user ends the run.
template <typename Ready>
Waited PumpUntil(const main_window::frmMain& main, std::int16_t drawn, const std::string& listed,
                 Ready ready) {
    while (!ready()) {
        toolkit::DoEvents();
        if (!main.Loaded()) return Waited::Closed;
        if (Overrun(main, drawn, listed)) return Waited::Overrun;
        if (!main.cmdCancel.Enabled()) return Waited::Stopped;
    }
    return Waited::Done;
}

// The files of the run as it started: each with its key and the thumbnail kept for it, if
// any; the others are decoded ahead, in order.
struct RunFiles {
    std::vector<std::string> paths;
    std::vector<std::string> keys;
    std::vector<toolkit::Picture> kept;
    std::vector<std::string> toDecode;
    std::vector<std::size_t> decodeIndex;  // file i is toDecode[decodeIndex[i]] when not kept
};

// The stamps of the files, taken off this thread: a medium that stops answering leaves the
// window answering, and Stop, a close or another folder ends the wait.
Waited StampFiles(const main_window::frmMain& main, const std::vector<std::string>& paths,
                  const std::string& listed, std::vector<std::optional<toolkit::FileStamp>>& out) {
    std::vector<std::filesystem::path> hosts;
    std::vector<std::size_t> held;  // the files a drive holds, by their place in `paths`
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (const auto host = toolkit::Drives().ToHost(paths[i])) {
            hosts.push_back(*host);
            held.push_back(i);
        }
    }
    out.assign(paths.size(), std::nullopt);
    toolkit::StampTaker taker;
    const auto ask = taker.Ask(std::move(hosts));
    const Waited waited = PumpUntil(main, 0, listed, [&] { return taker.Wait(ask, kPumpEvery); });
    if (waited != Waited::Done) return waited;
    for (std::size_t k = 0; k < held.size() && k < ask->stamps.size(); ++k) {
        out[held[k]] = ask->stamps[k];
    }
    return waited;
}

RunFiles ListFiles(const std::vector<std::string>& paths,
                   const std::vector<std::optional<toolkit::FileStamp>>& stamps, int side,
                   int canvasHeight, toolkit::PictureCache& kept) {
    RunFiles files;
    files.paths = paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        files.keys.push_back(KeptKey(stamps[i], side, canvasHeight));
        // A file changed since lets its old thumbnail go.
        files.kept.push_back(kept.Find(paths[i], files.keys.back()));
        files.decodeIndex.push_back(files.toDecode.size());
        if (files.kept.back().IsEmpty()) files.toDecode.push_back(paths[i]);
    }
    return files;
}

// Whether file i is to be taken from the decode-ahead: the file the run started with, and no
// thumbnail kept for it.
bool FromAhead(const main_window::frmMain& main, std::int16_t i, const std::string& folder,
               const RunFiles& files) {
    return folder + main.File.List(i) == files.paths[i] && files.kept[i].IsEmpty();
}

// Draw one: file i of the list into the image list: the thumbnail kept for it, or one drawn
// from the decode-ahead while it is the file the run started with; a blank one when the run
// gave it up. `mediumGone` is set to what the decode said when the file failed with its medium.
bool DrawOne(main_window::frmMain& main, std::int16_t i, const std::string& folder,
             const RunFiles& files, int side, toolkit::DecodeAhead& ahead,
             toolkit::PictureCache& kept, bool givenUp, std::optional<std::string>& mediumGone) {
    // A list changed under the run (by an event pumped) names another file: that one is read.
    const std::string path = folder + main.File.List(i);
    const bool listed = path == files.paths[i];
    if (listed && !files.kept[i].IsEmpty()) {
        main.Picture3.Clear();
        main.Picture3.PaintPicture(files.kept[i], 0, 0);
        main.Picture3.Refresh();
        main.ImageList1.ListImages.Add(files.kept[i]);
        return true;
    }
    bool loaded = false;
    DrawThumbnail(main.Picture3, main.Picture2, path, [&](const std::string& file, int canvasSide) {
        if (givenUp) return toolkit::Picture();
        try {
            toolkit::Picture picture = file == files.paths[i] && canvasSide == side
                                           ? ahead.Take(files.decodeIndex[i])
                                           : toolkit::LoadPictureForSide(file, canvasSide);
            loaded = !picture.IsEmpty();
            return picture;
        } catch (const toolkit::MediumGone& error) {
            mediumGone = error.Description();
            throw;
        }
    });
    const toolkit::Picture image = main.Picture3.Image();
    main.ImageList1.ListImages.Add(image);
    // Only a file that was read: one that failed may be readable next time.
    const bool keep = loaded && listed && !files.keys[i].empty();
    if (keep) kept.Keep(files.paths[i], files.keys[i], image);
    return keep;
}

// The image list's thumbnails from the run before, kept beyond the bound while the run lists
// its files: those of the same folder are drawn again from memory. A folder change since has
// emptied the image list, and only the bound's are left.
void KeepShown(const main_window::frmMain& main, RunState& state) {
    const toolkit::ImageCollection& images = main.ImageList1.ListImages;
    if (images.Count() == static_cast<int>(state.shown.size())) {
        for (std::size_t k = 0; k < state.shown.size(); ++k) {
            const auto& [path, key] = state.shown[k];
            if (!key.empty()) state.kept.KeepShown(path, key, images.Item(static_cast<int>(k) + 1));
        }
    }
    state.shown.clear();
}

// At the end of a run, what its decodes freed goes back to the system.
class FreedMemoryBack {
  public:
    FreedMemoryBack() = default;
    ~FreedMemoryBack() { toolkit::ReturnFreeMemory(); }
    FreedMemoryBack(const FreedMemoryBack&) = delete;
    FreedMemoryBack& operator=(const FreedMemoryBack&) = delete;
};

// Draw the progress: the bar filled for `done` of `n` files.
void DrawProgress(toolkit::PictureBox& bar, std::int16_t done, std::int16_t n) {
    const auto x = static_cast<float>(static_cast<double>(done) / n * bar.InnerWidth());
    bar.FillBox(0, 0, x, bar.InnerHeight());
    bar.Refresh();
}

void GiveUp(main_window::frmMain& main, app::Module& module) {
    module.intThumbCount = 0;
    main.Picture4.Clear();
    main.cmdCancel.SetEnabled(false);
    main.SetMousePointer(toolkit::MousePointer::Default);
}

// Finish: the scroll bar for the thumbnails drawn, the first of them shown, Show back.
void Finish(const app::Windows& windows) {
    main_window::frmMain& main = windows.main;
    const app::Module& module = windows.module;
    main.Picture4.Clear();
    if (module.intThumbCount > module.intLastButton) {
        main.VScroll1.SetMax(
            static_cast<std::int16_t>((module.intThumbCount - module.intLastButton) / 2));
        main.VScroll1.SetValue(0);
        main.VScroll1.SetEnabled(true);
    } else {
        main.VScroll1.SetMax(0);
        main.VScroll1.SetValue(0);
        main.VScroll1.SetEnabled(false);
    }
    ShowThumbnails(windows);
    main.cmdCancel.SetEnabled(false);
    main.cmdShow.SetEnabled(true);
    main.SetMousePointer(toolkit::MousePointer::Default);
}

}  // namespace

void MakeThumbnails(const app::Windows& windows, RunState& state) {
    main_window::frmMain& main = windows.main;
    app::Module& module = windows.module;
    if (state.running) return;
    const RunningFlag flag(state);
    KeepShown(main, state);
    SetUp(main, module);
    const std::int16_t n = FileCount(main.File);
    const std::string listed = main.File.Path();
    const std::string folder = app::JoinFolder(listed);

    // The files after the current one decode on other threads while it is drawn and the events
    // pumped; the loop still takes them one at a time, in order. Kept ones are not read.
    const int side = main.Picture3.InnerWidth();
    const int canvasHeight = main.Picture3.InnerHeight();
    std::vector<std::string> paths;
    for (std::int16_t i = 0; i < n; ++i) paths.push_back(folder + main.File.List(i));
    std::vector<std::optional<toolkit::FileStamp>> stamps;
    switch (StampFiles(main, paths, listed, stamps)) {
        case Waited::Done:
            break;
        case Waited::Closed:
            return;
        case Waited::Overrun:
            GiveUp(main, module);
            return;
        case Waited::Stopped:
            Finish(windows);
            return;
    }
    const RunFiles files = ListFiles(paths, stamps, side, canvasHeight, state.kept);
    state.kept.LeaveShown();
    const FreedMemoryBack freedBack;
    toolkit::DecodeAhead ahead(
        files.toDecode, side,
        [side, canvasHeight](const toolkit::Picture& decoded) {
            return ThumbnailAhead(decoded, side, canvasHeight);
        },
        RunLimits());

    for (std::int16_t i = 0; i < n; ++i) {
        // A file whose read does not end (a medium that stopped answering) is waited for with
        // the window answering; Stop then gives it a blank thumbnail, as a file that fails.
        Waited waited = Waited::Done;
        if (FromAhead(main, i, folder, files)) {
            waited = PumpUntil(main, i, listed,
                               [&] { return ahead.Ready(files.decodeIndex[i], kPumpEvery); });
        }
        if (waited == Waited::Closed) return;
        if (waited == Waited::Overrun) {
            GiveUp(main, module);
            return;
        }
        std::optional<std::string> mediumGone;
        const bool again = DrawOne(main, i, folder, files, side, ahead, state.kept,
                                   waited == Waited::Stopped, mediumGone);
        state.shown.emplace_back(again ? files.paths[i] : std::string(),
                                 again ? files.keys[i] : std::string());
        DrawProgress(main.Picture4, static_cast<std::int16_t>(i + 1), n);
        if (mediumGone) {
            // The rest of the folder went with it: the run ends here, as at Stop, and says so
            // once, as a drive that cannot be entered does.
            Finish(windows);
            toolkit::MsgBox("エラー\r\n" + *mediumGone, toolkit::MessageIcon::Critical);
            return;
        }
        toolkit::DoEvents();
        // Closed: the window and its controls are not touched again.
        if (!main.Loaded()) return;
        if (Overrun(main, static_cast<std::int16_t>(i + 1), listed)) {
            GiveUp(main, module);
            return;
        }
        if (!main.cmdCancel.Enabled()) break;
        ++module.intThumbCount;
    }
    Finish(windows);
}

void cmdCancel_Click(const app::Windows& windows) { windows.main.cmdCancel.SetEnabled(false); }

}  // namespace thumbs
