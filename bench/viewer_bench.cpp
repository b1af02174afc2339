// Viewer benchmark: the time from a key (or a click on a file) to the picture painted in the
// full-screen viewer, on an off-screen display of 1920 x 1080. bench/speed drives it.
//
//   viewer_bench DIR [ROUNDS]
//
// Prints, in milliseconds (the median of ROUNDS):
//   open     the viewer closed, a file clicked: decode and paint, nothing decoded before
//   step     Right while the viewer shows the file before, once the viewer has had time to
//            decode ahead (a user looking at a picture for a moment)
//   quick    Right pressed again at once after a step: whatever is ready by then
// and the process's peak memory. It uses only what every version of the program has, so the
// same source measures today's program and an older one.

#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "main/frm_main.h"
#include "toolkit/host/drives.h"
#include "toolkit/window/application.h"
#include "viewer/frm_full_screen.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lets the program run for a while, as a user's glance at a picture does.
void Idle(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class ViewerRun {
  public:
    explicit ViewerRun(const fs::path& dir) {
        program_.Start();
        program_.Main().Dir.SetPath(toolkit::Drives().ToWindows(fs::absolute(dir)).value_or(""));
    }

    int Count() { return program_.Main().File.ListCount(); }

    double Open(int index) {
        program_.FullScreen().Form_Click();
        QApplication::processEvents();
        const auto start = Clock::now();
        program_.Main().File.SetListIndex(index);
        Paint();
        return Ms(start);
    }

    double Right() {
        const auto start = Clock::now();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(program_.FullScreen().Picture1.Widget(), &release);
        Paint();
        return Ms(start);
    }

  private:
    void Paint() { program_.FullScreen().Window()->repaint(); }

    app::Program program_;
};

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_bench DIR [ROUNDS]\n");
        return 2;
    }
    // An off-screen display the size of a common monitor.
    const fs::path config = fs::temp_directory_path() / "viewer-bench-screen.json";
    std::ofstream(config) << R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,)"
                          << R"("height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    const std::string platform = "offscreen:configfile=" + config.string();
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    toolkit::Application application(argc, argv);
    toolkit::InstallDriveTable(toolkit::DriveTable::FromHost());
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    ViewerRun run(argv[1]);
    const int count = run.Count();
    if (count < 3) {
        std::fprintf(stderr, "need three pictures or more in %s\n", argv[1]);
        return 1;
    }
    std::vector<double> opens, steps, quick;
    for (int r = 0; r < rounds; ++r) {
        const int at = (2 * r) % (count - 2);
        opens.push_back(run.Open(at));
        Idle(std::chrono::milliseconds(1500));
        steps.push_back(run.Right());
        quick.push_back(run.Right());
    }
    std::printf("open\t%.1f\nstep\t%.1f\nquick\t%.1f\npeak\t%.1f\n", Median(opens), Median(steps),
                Median(quick), PeakMegabytes());
    return 0;
}
