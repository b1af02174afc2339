#include "fuzz/harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/program.h"
#include "main/frm_main.h"
#include "toolkit/host/drives.h"
#include "toolkit/picture/picture.h"
#include "toolkit/window/application.h"

namespace fuzzing {

namespace {

// A file in memory: nothing touches the disk however many inputs run, and it goes with the
// process. Drive C: is the process's table of open files, so the input is C:\<descriptor>.
int InputDescriptor() {
    static const int fd = [] {
        const int made = memfd_create("orvindel-fuzz-input", MFD_CLOEXEC);
        if (made < 0) Fail("memfd_create failed");
        toolkit::DriveTable drives;
        drives.Add('C', "/proc/self/fd");
        drives.SetStartFolder("C:\\");
        toolkit::InstallDriveTable(drives);
        return made;
    }();
    return fd;
}

// The application object and the windows in one owner, made once. The windows go before the
// application at exit; and since the owner is made once Qt runs, Qt's own globals outlive it.
struct QtSession {
    QtSession() : application(argc, argv) {}
    // Qt keeps argc by reference and edits argv: a pair of its own, not libFuzzer's.
    int argc = 1;
    char name[16] = "orvindel-fuzz";
    char* argv[2] = {name, nullptr};
    toolkit::Application application;
    std::unique_ptr<app::Program> program;
};

QtSession& TheQt() {
    static QtSession qt;
    return qt;
}

// libFuzzer reads every byte of this section as a feature of the input just run, and clears
// them before the next; elsewhere it is a plain array.
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t observed[1 << 14];

}  // namespace

void StartQt() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TheQt();
    InputDescriptor();
}

app::Program& TheProgram() {
    QtSession& qt = TheQt();
    if (!qt.program) qt.program = std::make_unique<app::Program>();
    return *qt.program;
}

int InputDescriptorOf(const std::uint8_t* data, std::size_t size) {
    const int fd = InputDescriptor();
    if (ftruncate(fd, 0) != 0) Fail("cannot empty the input file");
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        if (n <= 0) Fail("cannot write the input file");
        written += static_cast<std::size_t>(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) Fail("cannot rewind the input file");
    return fd;
}

std::string InputFile(const std::uint8_t* data, std::size_t size) {
    return "C:\\" + std::to_string(InputDescriptorOf(data, size));
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::abort();
}

void Observe(std::initializer_list<long long> values) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the values
    for (const long long value : values) {
        hash = (hash ^ static_cast<std::uint64_t>(value)) * 1099511628211ULL;
    }
    observed[hash % sizeof observed] = 1;
}

int Magnitude(long long value) {
    const auto magnitude = static_cast<unsigned long long>(value);
    int bits = 0;
    for (auto v = value < 0 ? 0 - magnitude : magnitude; v != 0; v >>= 1) ++bits;
    return value < 0 ? -bits : bits;
}

void ObservePicture(int step, const toolkit::Picture& picture) {
    const QImage& pixels = picture.Pixels();
    Observe({step, pixels.format(), pixels.colorCount(), pixels.hasAlphaChannel()});
    Observe({step, Magnitude(picture.Width()), Magnitude(picture.Height()),
             pixels.width() != picture.Width()});
}

void ObserveFailure(int step, const std::string& what) {
    Observe({step, static_cast<long long>(std::hash<std::string>{}(what))});
}

int CanvasSide() { return TheProgram().Main().Picture3.InnerWidth(); }

}  // namespace fuzzing
