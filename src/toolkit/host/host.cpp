#include "toolkit/host/host.h"

#include <QCoreApplication>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace toolkit {

namespace {

// The Host in use hangs on Qt's application object, the one thing there is once per process
// that every library here can reach.
constexpr const char* kCurrentHost = "orvindelHost";

QCoreApplication& Application() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) throw std::logic_error("the host is asked for with no application");
    return *application;
}

Host* InUse() { return static_cast<Host*>(Application().property(kCurrentHost).value<void*>()); }

void Use(Host* host) {
    Application().setProperty(kCurrentHost, QVariant::fromValue(static_cast<void*>(host)));
}

}  // namespace

struct Host::Impl {
    std::optional<DriveTable> drives;
    std::optional<ProgramFolders> folders;
    Host* before = nullptr;  // in use until this one came, and again once it goes
};

Host::Host() : impl_(std::make_unique<Impl>()) {
    impl_->before = InUse();
    Use(this);
}

Host::~Host() {
    if (QCoreApplication::instance() && InUse() == this) Use(impl_->before);
}

const DriveTable& Host::Drives() {
    if (!impl_->drives) impl_->drives = DriveTable::FromHost();
    return *impl_->drives;
}

void Host::InstallDriveTable(DriveTable table) { impl_->drives = std::move(table); }

const ProgramFolders& Host::Folders() {
    if (!impl_->folders) impl_->folders = ProgramFolders::FromHost();
    return *impl_->folders;
}

void Host::InstallProgramFolders(ProgramFolders folders) { impl_->folders = std::move(folders); }

Host& Host::Current() {
    Host* host = InUse();
    if (!host) throw std::logic_error("the host is asked for before the application made it");
    return *host;
}

}  // namespace toolkit
