/*
 * Gives the tests temporary drives, picture and byte files, and ways to wait for the user
 * interface. TestDrives maps drive letters to folders that TempFolder creates and deletes again.
 * Activate, MoveToLastScreen and OverwriteKeepingTimes all wait through WaitUntil, which keeps
 * Qt's events running meanwhile. MessageBoxes relies on running events too, as a timer finds,
 * records and accepts the boxes.
 */
#include "support/fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <fstream>
#include <random>
#include <sstream>

#include "toolkit/host/drives.h"

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder() {
    std::random_device random;
    for (;;) {
        path_ = fs::temp_directory_path() / ("orvindel-test-" + std::to_string(random()));
        // False means that the name is already taken, so another is tried; any other failure
        // throws and ends the loop.
        if (fs::create_directory(path_)) break;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken the rights away; give them back so that everything goes.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder only on the next increment, so rights given back here come
        // in time for it to go in.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The walk visits what is inside path_ but not path_ itself. Errors are swallowed throughout
    // because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

TestDrives::TestDrives() {
    toolkit::DriveTable table;
    table.Add('C', c_.Path());
    table.Add('D', d_.Path());
    // This folder is never created, which makes E: a drive that is listed but has nothing in it to
    // read.
    table.Add('E', e_parent_.Path() / "no-medium");
    table.SetStartFolder("C:\\");
    host_.InstallDriveTable(table);
    // The program's own file goes to C:\add.dat, inside the test's drives like everything else.
    host_.InstallProgramFolders({c_.Path(), {}, d_.Path() / "config"});
}

TestDrives::~TestDrives() = default;

namespace {
QImage PatternImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows from left to right and green from top to bottom: a width of 4 gives reds
            // of 0, 85, 170 and 255. The max keeps a picture one pixel wide or high from dividing
            // by zero.
            image.setPixel(
                x, y,
                qRgb((x * 255) / std::max(1, width - 1), (y * 255) / std::max(1, height - 1), 128));
        }
    }
    return image;
}

void Save(const QImage& image, const fs::path& path, const char* format) {
    // A failed write throws here, so that a test stops at its missing picture and not at some
    // later check.
    if (!image.save(QString::fromStdString(path.string()), format)) {
        throw std::runtime_error("cannot write fixture " + path.string());
    }
}
}  // namespace

void WritePicture(const fs::path& path, int width, int height, const char* format) {
    Save(PatternImage(width, height), path, format);
}

void WriteSolidPicture(const fs::path& path, int width, int height, unsigned int rgb,
                       const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    // The colour is read as 0xRRGGBB; fromRgb ignores the top byte and makes it opaque.
    image.fill(QColor::fromRgb(rgb));
    Save(image, path, format);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Puts the bytes of `from` into `path` so that only the change time (ctime) tells of it. True
// means that inode, size and modification time are as before and ctime has moved; bytes longer
// than the old file make it grow and give false.
bool OverwriteKeepingTimes(const fs::path& path, const fs::path& from) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return false;
    const std::string bytes = ReadBytes(from);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    struct stat after {};
    const bool moved = WaitUntil(
        [&] {
            {
                // Opening for both reading and writing neither truncates nor replaces the file.
                // The stream closes with this block, so no late flush can alter the modification
                // time after it is put back.
                std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            // True here only ends the wait: `after` then holds no moved ctime of the same file, so
            // the final check gives false.
            if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return true;
            if (::stat(path.c_str(), &after) != 0) return true;
            // File times advance in coarse ticks, so a write soon after the last change can get
            // the same ctime; the writing is repeated until it differs.
            return after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                   after.st_ctim.tv_nsec != before.st_ctim.tv_nsec;
        },
        std::chrono::seconds(5));
    return moved && after.st_ino == before.st_ino && after.st_size == before.st_size &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
           (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
            after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
}

// The condition is tested before the clock, so one that comes true in the last round still counts.
// It may run many times and should bear that.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadline.count()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool Activate(QWidget* window) {
    if (!window->isActiveWindow()) QApplication::setActiveWindow(window);
    // The window system may confirm the activation only later, through an event.
    return WaitUntil([window] { return window->isActiveWindow(); });
}

QScreen* MoveToLastScreen(QWidget* window) {
    // Until the window is exposed the form may still centre it anew.
    if (!WaitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); })) {
        return nullptr;
    }
    QScreen* screen = QGuiApplication::screens().last();
    window->move(screen->availableGeometry().topLeft() + QPoint(20, 20));
    window->activateWindow();
    const bool there =
        WaitUntil([&] { return window->isActiveWindow() && window->screen() == screen; });
    // Null stands for a timeout in either wait; with a single screen, the last one is simply that
    // screen.
    return there ? screen : nullptr;
}

struct MessageBoxes::Impl {
    std::vector<Shown> shown;
    // Declared last, the timer is destroyed first, before the list that its callback fills.
    QTimer timer;
};

MessageBoxes::MessageBoxes() : impl_(std::make_unique<Impl>()) {
    impl_->timer.setInterval(10);
    // An open modal box runs its own event loop, in which this timer still fires; that is how a
    // box can be answered while the call that raised it waits.
    QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_.get()] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            impl->shown.push_back({box->property("programText").toString().toStdString(),
                                   box->windowTitle().toStdString(),
                                   box->icon() == QMessageBox::Critical,
                                   box->icon() == QMessageBox::Warning});
            // Accepting closes the box, so the next tick skips it as no longer visible and records
            // it only once.
            box->accept();
        }
    });
    impl_->timer.start();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
MessageBoxes::~MessageBoxes() = default;

// The reference is to the live list, which grows with each further box.
const std::vector<MessageBoxes::Shown>& MessageBoxes::All() const { return impl_->shown; }

}  // namespace testsupport
