#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "support/program_fixture.h"
#include "window/internal/qt_colors.h"

namespace thumbstest {

// A started program with a folder of pictures and a way to act inside a build run's pump.
class ThumbsTest : public testsupport::ProgramTest {
  protected:
    void TearDown() override {
        pump_.reset();
        ProgramTest::TearDown();
    }

    // Makes C:\<name> with `count` BMP files p00.bmp, p01.bmp, ... (file k is 20 + 4k pixels
    // wide, half as high), starts the program if needed and enters the folder.
    std::string OpenFolderOf(int count, const std::string& name = "pics") {
        std::string path = MakeFolder(name);
        for (int k = 0; k < count; ++k) {
            const std::string file = (k < 10 ? "p0" : "p") + std::to_string(k) + ".bmp";
            testsupport::WritePicture(HostC(name) / file, 20 + 4 * k, 10 + 2 * k);
        }
        if (!program_) StartProgram();
        main().Dir.SetPath(path);
        return path;
    }

    // From now on, each pump of a build run calls act with the image list's count, once for
    // each count (the run pumps once a file, after appending the file's image).
    void DuringPump(std::function<void(int images)> act) {
        pump_ = std::make_unique<QTimer>();
        pump_->setInterval(0);
        QObject::connect(pump_.get(), &QTimer::timeout, [this, act = std::move(act)] {
            const int images = main().ImageList1.ListImages.Count();
            if (images == lastImages_) return;
            lastImages_ = images;
            act(images);
        });
        lastImages_ = -1;
        pump_->start();
    }

    void PressShow() { main().cmdShow.Press(); }

    app::Windows& windows() { return program().windows(); }
    app::Module& module() { return program().module(); }

    QColor CanvasBack() { return toolkit::ToQColor(main().Picture3.BackColor()); }
    QColor ProgressBack() { return toolkit::ToQColor(main().Picture4.BackColor()); }
    QColor ProgressFore() { return toolkit::ToQColor(toolkit::colors::kBlue); }
    QImage Canvas() { return main().Picture3.Image().Pixels(); }

    // Every pixel of the image has this colour.
    static bool AllOf(const QImage& image, QColor colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).rgb() != colour.rgb()) return false;
            }
        }
        return true;
    }

  private:
    std::unique_ptr<QTimer> pump_;
    int lastImages_ = -1;
};

}  // namespace thumbstest
