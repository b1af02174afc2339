/*
 * Lays a small row of buttons over a longer list of thumbnails, with the scroll bar moving the
 * view by two images a step. Filling the buttons and handling a click compute the same offset, so
 * the two must change together. Image list positions count from 1 and file list positions from 0.
 */
#include "thumbs/grid.h"

#include <algorithm>
#include <cstdint>

#include "main/frm_main.h"
#include "toolkit/host/text.h"
#include "toolkit/window/application.h"
#include "viewer/frm_full_screen.h"

namespace thumbs {

namespace {
constexpr int kShortNameLength = 10;
}

void ShowThumbnails(const app::Windows& windows) {
    main_window::frmMain& main = windows.main;
    const app::Module& module = windows.module;
    // With no thumbnails this is -1, so the loop below does not run and stop is 0.
    const std::int16_t last =
        std::min(module.intLastButton, static_cast<std::int16_t>(module.intThumbCount - 1));
    main.SetFocus();
    // A count that the image list or the file list no longer matches is never shown past what
    // they hold.
    const int held = std::min({static_cast<int>(module.intThumbCount),
                               main.ImageList1.ListImages.Count(), main.File.ListCount()});
    const int value = main.VScroll1.Value();
    int stop = last + 1;
    for (int i = 0; i <= last; ++i) {
        // With the scroll bar at 3, button 2 shows image 2 + 6 + 1 = 9, whose name is file list
        // entry 8.
        const int k = i + 2 * value + 1;
        toolkit::CommandButton& button = main.Command1(i);
        if (k > held) {
            button.SetVisible(false);
            button.SetPicture(toolkit::Picture());
            button.SetCaption("");
            button.SetToolTip("");
            stop = i;
            break;
        }
        button.SetVisible(true);
        button.SetPicture(main.ImageList1.ListImages.Item(k));
        button.SetCaption(ShortName(main.File.List(k - 1)));
        // The caption is cut to ten characters; the whole name is a hover away.
        button.SetToolTip(main.File.List(k - 1));
    }
    if (stop < module.intLastButton) {
        for (int i = stop; i <= module.intLastButton; ++i) main.Command1(i).SetVisible(false);
    }
}

std::string ShortName(const std::string& name) {
    if (toolkit::TextLength(name) <= kShortNameLength) return name;
    // The dots come on top of the ten characters, so an 11-character name turns into 13.
    return toolkit::TextLeft(name, kShortNameLength) + "...";
}

void Command1_Click(const app::Windows& windows, int index) {
    toolkit::SetScreenMousePointer(toolkit::MousePointer::Hourglass);
    // Zero-based, so one less than the image number the button shows.
    windows.main.File.SetListIndex(index + 2 * windows.main.VScroll1.Value());
    windows.fullScreen.CentrePicture();
    toolkit::SetScreenMousePointer(toolkit::MousePointer::Default);
}

}  // namespace thumbs
