// Shows the input in the full-screen viewer's box and paints the screen, as the open path and
// the window system's next repaint do.

#include <QImage>
#include <QWidget>

#include "app/program.h"
#include "fuzz/harness.h"
#include "toolkit/host/error.h"
#include "toolkit/window/application.h"
#include "viewer/frm_full_screen.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::StartQt();
    auto& viewer = fuzzing::TheProgram().FullScreen();
    // Start-up gives the viewer the screen's size.
    viewer.SetWidthTwips(toolkit::ScreenWidthTwips());
    viewer.SetHeightTwips(toolkit::ScreenHeightTwips());
    viewer.Load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& viewer = fuzzing::TheProgram().FullScreen();
    try {
        viewer.Picture1.SetPicture(toolkit::LoadPicture(fuzzing::InputFile(data, size)));
    } catch (const toolkit::Error& error) {
        fuzzing::ObserveFailure(1, error.what());
        return 0;
    }
    fuzzing::ObservePicture(1, viewer.Picture1.GetPicture());
    viewer.CentrePicture();
    QWidget* screen = viewer.ContainerWidget();
    QImage shot(screen->size(), QImage::Format_RGB32);
    screen->render(&shot);
    viewer.Form_Click();
    return 0;
}
