// Favorites file benchmark: add.dat of 1, 4, 16 and 64 MiB of random bytes, read as start-up
// reads it (the whole file, its lines, the list colBookMark) and written back as shutdown writes
// it (the lines, then the file saved), in milliseconds per MiB. Both must stay flat, within 1.5x
// from the smallest file to the largest; the exit code says whether they did. For information it
// also times the program's own LoadBookMarks, which adds one favorites menu item per entry, and
// SaveBookMarks.
//
//   favorites_bench [REPEAT]    each size REPEAT times (default 3), the best kept

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "favorites/bookmark_file.h"
#include "favorites/bookmarks.h"
#include "favorites_support.h"
#include "main/frm_main.h"
#include "toolkit/host/collection.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/files.h"
#include "toolkit/window/application.h"

namespace fs = std::filesystem;

namespace {

using bench::Milliseconds;
using bench::RandomBytes;

constexpr double kFlatness = 1.5;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Timing {
    double read = 1e300;
    double write = 1e300;
    double load = 1e300;  // LoadBookMarks, with the menu
    double save = 1e300;  // SaveBookMarks
    int entries = 0;
};

void Keep(double& best, double milliseconds) { best = std::min(best, milliseconds); }

Timing Measure(const fs::path& folder, const std::string& bytes, int repeat) {
    Timing best;
    const fs::path file = folder / "add.dat";
    for (int run = 0; run < repeat; ++run) {
        { std::ofstream(file, std::ios::binary) << bytes; }
        favorites::BookmarkFile read;
        toolkit::Collection colBookMark;
        Keep(best.read, Milliseconds([&] {
                 read = favorites::ParseBookmarks(*toolkit::ReadWholeFile("C:\\add.dat"));
                 for (const std::string& entry : read.entries) colBookMark.Add(entry, entry);
             }));
        best.entries = colBookMark.Count();
        Keep(best.write, Milliseconds([&] {
                 toolkit::ReplaceFile("C:\\add.dat",
                                      favorites::FormatBookmarks(colBookMark, read.foreignLines));
             }));
        const std::string written = ReadFile(file);

        // The program on an empty list, so that only the bookmarks' own work is timed.
        { std::ofstream(file, std::ios::binary) << bytes; }
        app::Program program;
        favorites::BookMarks bookMarks(program.module(), program.Main().mnuBookMark_Fold, {"C:\\"});
        Keep(best.load, Milliseconds([&] { bookMarks.LoadBookMarks(); }));
        Keep(best.save, Milliseconds([&] { bookMarks.SaveBookMarks(); }));
        // Both ways save what the file held, and nothing of it is lost: every line comes back.
        if (ReadFile(file) != written ||
            favorites::ParseBookmarks(written).foreignLines != read.foreignLines) {
            throw std::runtime_error("the saved file does not hold what was read");
        }
        bookMarks.ClearBookMarkMenu();
        program.module().colBookMark.Clear();
    }
    return best;
}

}  // namespace

int BenchMain(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    toolkit::Application application(argc, argv);
    const int repeat = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const fs::path folder =
        fs::temp_directory_path() / ("orvindel-favorites-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    toolkit::DriveTable drives;
    drives.Add('C', folder);
    drives.SetStartFolder("C:\\");
    toolkit::InstallDriveTable(drives);

    std::printf("%6s %8s | %9s %9s %9s %9s | %12s %12s\n", "MiB", "entries", "read ms", "ms/MiB",
                "write ms", "ms/MiB", "Load ms/MiB", "Save ms/MiB");
    // Round after round over all four sizes, the best of each kept: a machine whose speed drifts
    // during the run then weighs on every size alike, and the spread compares like with like.
    const std::vector<int> sizes = {1, 4, 16, 64};
    std::vector<std::string> files;
    files.reserve(sizes.size());
    for (const int mib : sizes) {
        files.push_back(RandomBytes(std::size_t(mib) << 20, 1234u + unsigned(mib)));
    }
    std::vector<Timing> best(sizes.size());
    for (int round = 0; round < repeat; ++round) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Timing t = Measure(folder, files[i], 1);
            Keep(best[i].read, t.read);
            Keep(best[i].write, t.write);
            Keep(best[i].load, t.load);
            Keep(best[i].save, t.save);
            best[i].entries = t.entries;
        }
    }
    std::vector<double> readPerMiB, writePerMiB;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int mib = sizes[i];
        const Timing& t = best[i];
        readPerMiB.push_back(t.read / mib);
        writePerMiB.push_back(t.write / mib);
        std::printf("%6d %8d | %9.1f %9.2f %9.1f %9.2f | %12.2f %12.2f\n", mib, t.entries, t.read,
                    t.read / mib, t.write, t.write / mib, t.load / mib, t.save / mib);
        std::fflush(stdout);
    }
    fs::remove_all(folder);

    const auto spread = [](const std::vector<double>& perMiB) {
        return *std::max_element(perMiB.begin(), perMiB.end()) /
               *std::min_element(perMiB.begin(), perMiB.end());
    };
    const double readSpread = spread(readPerMiB);
    const double writeSpread = spread(writePerMiB);
    std::printf("spread of ms/MiB, largest to smallest: read %.2fx, write %.2fx (aim <= %.1fx)\n",
                readSpread, writeSpread, kFlatness);
    return readSpread <= kFlatness && writeSpread <= kFlatness ? 0 : 1;
}

int main(int argc, char** argv) {
    try {
        return BenchMain(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
