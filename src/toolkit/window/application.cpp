#include "toolkit/window/application.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <chrono>
#include <stdexcept>

#include "host/internal/metadata.h"
#include "host/internal/qt_text.h"
#include "toolkit/host/host.h"
#include "toolkit/picture/picture.h"
#include "window/internal/accessibility.h"
#include "window/internal/application_probe.h"
#include "window/internal/application_state.h"
#include "window/internal/bell.h"
#include "window/internal/desktop.h"
#include "window/internal/form_registry.h"
#include "window/internal/form_window.h"
#include "window/internal/interface_font.h"
#include "window/internal/paint_threads.h"
#include "window/internal/title_bar.h"

namespace toolkit {

namespace {

// Qt's application object with the window layer's state, so that the state is found wherever
// Qt's application is.
class ProgramApplication : public QApplication {
  public:
    using QApplication::QApplication;
    ApplicationState state;
};

// Enough for the fills of a full screen; Qt would take one a core.
constexpr int kPaintThreads = 4;
constexpr std::chrono::seconds kPaintThreadsDeadline{2};

}  // namespace

ApplicationState& State() {
    auto* application = dynamic_cast<ProgramApplication*>(QCoreApplication::instance());
    if (!application) throw std::logic_error("the window layer is used with no application");
    return application->state;
}

struct Application::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    ProgramApplication app;
    // Made once Qt's application is, since it hangs on it.
    toolkit::Host host;
    QTranslator qtTexts;
    // A window manager can give the focus to a window that a minimized modal dialog blocks.
    desktop::FocusWatch focus{&desktop::BringBackModal};
    desktop::ModalOnTop modalOnTop;
    desktop::Bell bell;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
    // Threads in the order the program cannot do without them, should the system allow only a
    // few: Qt's own for X11 (started with the application) and for D-Bus, which the first control
    // would start for the accessibility bridge and then wait for; then the pool's for painting;
    // the program's come later and make do without.
    QAccessible::isActive();
    KeepPaintThreads(kPaintThreads, kPaintThreadsDeadline);
    StartPictureDecoding();
    QApplication::setApplicationName(QString::fromUtf8(metadata::kTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(metadata::kFileVersion));
    // Lets the desktop match the windows to the installed desktop entry, which bears this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(metadata::kApplicationId));
    // The program names its font rather than letting the locale pick one.
    QApplication::setFont(InterfaceFont());
    // Qt's own texts (context menus, standard dialogs) are Japanese like the rest of the program,
    // whatever the locale. Without the translation installed they stay English.
    if (impl_->qtTexts.load(QStringLiteral("qtbase_ja"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&impl_->qtTexts);
    }
    // Forms decide themselves when the program ends: with the last one unloaded.
    QApplication::setQuitOnLastWindowClosed(false);
    accessibility::Install();
    impl_->app.state.bell = &impl_->bell;
}

// The bell goes before Qt's application does; a beep meanwhile finds none.
Application::~Application() { impl_->app.state.bell = nullptr; }

Host& Application::HostServices() { return impl_->host; }

int Application::Run() {
    if (FormRegistry::LoadedCount() == 0) return 0;
    FormRegistry::SetRunning(true);
    const int code = QApplication::exec();
    FormRegistry::SetRunning(false);
    return code;
}

namespace App {
std::string Title() { return metadata::kTitle; }
int Major() { return metadata::kMajor; }
int Minor() { return metadata::kMinor; }
int Revision() { return metadata::kRevision; }
std::string Comments() { return metadata::kComments; }
std::string LegalCopyright() { return metadata::kLegalCopyright; }
std::string CompanyName() { return metadata::kCompanyName; }
std::string ProductName() { return metadata::kProductName; }
std::string FileVersion() { return metadata::kFileVersion; }
std::string ProductVersion() { return metadata::kProductVersion; }
std::string InternalName() { return metadata::kInternalName; }
std::string OriginalFilename() { return metadata::kOriginalFilename; }
}  // namespace App

void DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void KeepWindowsPainted() {
    // A menu's popup grabs the pointer and the keys; its command is what waits.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) break;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Beep() {
    ++State().beeps;
    if (desktop::Bell* bell = State().bell) bell->Ring();
}

int detail::ApplicationProbe::BeepCount() { return State().beeps; }

namespace {
QRect ScreenGeometry() {
    const QScreen* screen = desktop::ProgramScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

int ScreenWidthTwips() { return ScreenGeometry().width() * kTwipsPerPixel; }
int ScreenHeightTwips() { return ScreenGeometry().height() * kTwipsPerPixel; }

void SetScreenMousePointer(MousePointer pointer) {
    MousePointer& screenPointer = State().screenPointer;
    if (pointer == screenPointer) return;
    screenPointer = pointer;
    if (pointer == MousePointer::Hourglass) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

MousePointer ScreenMousePointer() { return State().screenPointer; }

void MsgBox(const std::string& text, MessageIcon icon) {
    // The program writes line breaks as CR LF; Qt breaks lines at LF alone.
    QString shown = ToQString(text);
    shown.replace("\r\n", "\n");
    QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning,
                    QString::fromUtf8(metadata::kTitle), shown, QMessageBox::Ok);
    box.setProperty("programText", ToQString(text));
    // The user must see the arrow over a message, whatever long work is under way.
    const bool hourglass = State().screenPointer == MousePointer::Hourglass;
    if (hourglass) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    // Shown modal here already, so that a title bar of the program's own can go on first.
    box.setWindowModality(Qt::ApplicationModal);
    ShowFixedSizeWindow(&box, TitleButtons::Close,
                        [&box] { box.setContentsMargins(0, TitleBar::kHeight, 0, 0); });
    // On the middle of the screen, as the forms are: the box knows its size once it shows.
    ScreenCentring centring(&box);
    centring.Start(desktop::ProgramScreen(&box));
    centring.Watch();
    box.exec();
    if (hourglass) QApplication::restoreOverrideCursor();
}

}  // namespace toolkit
