// Favorites change benchmark: with a large add.dat (100 MiB of random bytes unless told, some
// 45,000 favorites), how long the program's own commands take to start, to register one folder,
// to delete one favorite through the dialog and to shut down, in milliseconds.
//
//   favorites_change_bench [MIB]

#include <unistd.h>

#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "app/program.h"
#include "favorites/frm_add_delete.h"
#include "favorites_support.h"
#include "main/frm_main.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/program_folders.h"
#include "toolkit/window/application.h"

namespace fs = std::filesystem;

namespace {

using bench::Milliseconds;
using bench::RandomBytes;

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    toolkit::Application application(argc, argv);
    const int mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

    const fs::path folder = fs::temp_directory_path() /
                            ("orvindel-favorites-change-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "new");
    toolkit::DriveTable drives;
    drives.Add('C', folder);
    drives.SetStartFolder("C:\\");
    toolkit::InstallDriveTable(drives);
    toolkit::InstallProgramFolders({folder, {}, folder / "config"});
    {
        std::ofstream(folder / "add.dat", std::ios::binary)
            << RandomBytes(std::size_t(mib) << 20, 1234u + unsigned(mib));
    }

    app::Program program;
    const double start = Milliseconds([&] { program.Start(); });
    const int entries = program.module().colBookMark.Count();
    program.Main().Dir.SetPath("C:\\new");
    const double add = Milliseconds([&] { program.Main().mnuBookMark_Add.Choose(); });
    QTimer::singleShot(0, [&] {
        favorites::frmAddDelete& dialog = program.AddDelete();
        dialog.List1.SetChecked(0, true);
        dialog.cmdOK.Press();
    });
    // As the menu opens with favorites in it.
    program.Main().mnuBookMark_Del.SetEnabled(true);
    const double remove = Milliseconds([&] { program.Main().mnuBookMark_Del.Choose(); });
    const int after = program.module().colBookMark.Count();
    const double shutdown = Milliseconds([&] { program.Main().Unload(); });
    fs::remove_all(folder);

    std::printf(
        "%d MiB, %d favorites: start %.0f ms, register %.0f ms, delete %.0f ms, "
        "shutdown %.0f ms (%d favorites after)\n",
        mib, entries, start, add, remove, shutdown, after);
    return after == entries ? 0 : 1;  // one registered, one deleted
}
