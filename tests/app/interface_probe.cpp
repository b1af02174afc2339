// Starts the program's main window on a folder of Japanese file names and prints what its look
// depends on: the interface font, the fonts that draw its Latin and Japanese letters, and a digest
// of the window's pixels. The locale test runs it under several locales and compares.
#include <QApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <set>

#include "app/program.h"
#include "main/frm_main.h"
#include "support/fixtures.h"
#include "toolkit/host/program_folders.h"
#include "toolkit/window/application.h"

namespace {

// The families that draw the letters of a text, in the order of its runs.
QString DrawnBy(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (!families.contains(family)) families.append(family);
    }
    return families.join(QLatin1String(", "));
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit::Application application(argc, argv);
    // The locale the C library took on, which is C where the one asked for is not generated.
    // Read once, before the program starts a thread.
    std::printf("locale: %s\n",
                std::setlocale(LC_CTYPE, nullptr));  // NOLINT(concurrency-mt-unsafe)

    const QFont font = QApplication::font();
    const QFontInfo info(font);
    const QFontMetrics metrics(font);
    std::printf("font: %s, %d px\n", qPrintable(info.family()), info.pixelSize());
    std::printf("metrics: height %d, ascent %d, descent %d, underline at %d\n", metrics.height(),
                metrics.ascent(), metrics.descent(), metrics.underlinePos());
    std::printf("Latin letters: %s\n", qPrintable(DrawnBy(QStringLiteral("OK Orvindel"), font)));
    std::printf("Japanese letters: %s\n",
                qPrintable(DrawnBy(QStringLiteral("中止表示お気に入り削除"), font)));

    // More names than the file list has rows, and an add.dat of the probe's own.
    testsupport::TempFolder home;
    testsupport::TestDrives drives;
    toolkit::InstallProgramFolders({home.Path(), {}, home.Path() / "config"});
    for (int i = 1; i <= 12; ++i) {
        std::ofstream(drives.C() / ("写真" + std::to_string(i) + ".jpg"));
    }
    app::Program program;
    program.Start();
    QWidget* window = program.Main().Window();
    if (!testsupport::WaitUntil([&] { return window->isVisible(); })) return 1;
    const QImage shot = window->grab().toImage();
    if (argc > 1) shot.save(QString::fromLocal8Bit(argv[1]));
    const QByteArray pixels(reinterpret_cast<const char*>(shot.constBits()), shot.sizeInBytes());
    std::printf("main window: %d x %d, pixels %s\n", shot.width(), shot.height(),
                QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex().constData());
    return 0;
}
