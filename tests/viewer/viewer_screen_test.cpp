#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "support/program_fixture.h"

// The viewer on the screen that holds the main window. These tests run on one screen and once
// more on two, the second at twice the pixel density, where the main window stands on the second.
namespace {

// Every pixel differs from its neighbours, so a picture shown doubled or shifted cannot match.
QImage UniquePixels(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x80 | ((x >> 8) << 3) | (y >> 8)));
        }
    }
    return image;
}

// Whether the picture stands in the shot with its top-left corner at (left, top), pixel for
// pixel, as far as the shot reaches, and nothing else is drawn but black.
bool ShownAt(const QImage& shot, const QImage& picture, int left, int top) {
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint at(x - left, y - top);
            const QRgb expected = picture.rect().contains(at) ? picture.pixel(at) : qRgb(0, 0, 0);
            if (shot.pixel(x, y) != expected) return false;
        }
    }
    return true;
}

class ViewerScreenTest : public testsupport::ProgramTest {
  protected:
    // Starts the program and moves the main window to the last screen.
    void StartOnLastScreen() {
        StartProgram();
        screen = testsupport::MoveToLastScreen(main().Window());
        ASSERT_NE(screen, nullptr);
    }
    QSize ScreenPixels() const {
        return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    }
    void ExpectFullScreenOnTheMainWindowsScreen() {
        QWidget* window = viewer().Window();
        EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
        EXPECT_EQ(window->screen(), screen);
        EXPECT_EQ(window->geometry(), screen->geometry());
        EXPECT_EQ(QSize(viewer().InnerWidth(), viewer().InnerHeight()), ScreenPixels());
    }

    QScreen* screen = nullptr;
};

TEST_F(ViewerScreenTest, OpensFullScreenWhereTheMainWindowIsAndLeavesTheMainWindowAsItWas) {
    const std::string path = MakeFolder("pics");
    for (const char* name : {"a.bmp", "b.bmp"}) {
        UniquePixels(60, 40).save(QString::fromStdString((HostC("pics") / name).string()), "BMP");
    }
    StartOnLastScreen();
    main().Dir.SetPath(path);
    QWidget* mainWindow = main().Window();
    const QRect mainPlace = mainWindow->geometry();
    const Qt::WindowStates mainState = mainWindow->windowState();

    main().File.SetListIndex(0);
    ASSERT_TRUE(viewer().Visible());
    ExpectFullScreenOnTheMainWindowsScreen();
    QTest::keyRelease(viewer().Picture1.Widget(), Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 1);
    ExpectFullScreenOnTheMainWindowsScreen();
    QTest::keyClick(viewer().Picture1.Widget(), Qt::Key_Escape);
    EXPECT_FALSE(viewer().Visible());
    EXPECT_EQ(mainWindow->geometry(), mainPlace);
    EXPECT_EQ(mainWindow->windowState(), mainState);

    mainWindow->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mainWindow->isActiveWindow(); }));
    main().File.SetListIndex(0);
    ASSERT_TRUE(viewer().Visible());
    ExpectFullScreenOnTheMainWindowsScreen();
}

TEST_F(ViewerScreenTest, ShowsEachPicturePixelOnOneScreenPixelAroundTheMiddle) {
    const std::string path = MakeFolder("pics");
    StartOnLastScreen();
    const QSize screenPixels = ScreenPixels();
    // Odd sizes put the middle between two screen pixels; the large one runs off every edge.
    const QSize sizes[] = {{199, 99}, screenPixels + QSize(201, 101)};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        UniquePixels(sizes[i].width(), sizes[i].height())
            .save(QString::fromStdString((HostC("pics") / name).string()), "BMP");
    }
    main().Dir.SetPath(path);
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const QSize size = sizes[i];
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        main().File.SetListIndex(static_cast<int>(i));
        ASSERT_TRUE(viewer().Visible());
        EXPECT_EQ(viewer().Picture1.InnerWidth(), size.width());
        EXPECT_EQ(viewer().Picture1.InnerHeight(), size.height());
        const QImage shot =
            viewer().Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), screenPixels);
        const QImage picture = UniquePixels(size.width(), size.height());
        const double left = (screenPixels.width() - size.width()) / 2.0;
        const double top = (screenPixels.height() - size.height()) / 2.0;
        bool shown = false;
        for (const int x :
             {static_cast<int>(std::floor(left)), static_cast<int>(std::ceil(left))}) {
            for (const int y :
                 {static_cast<int>(std::floor(top)), static_cast<int>(std::ceil(top))}) {
                shown = shown || ShownAt(shot, picture, x, y);
            }
        }
        EXPECT_TRUE(shown) << "not 1:1 within half a pixel of (" << left << ", " << top << ")";
        viewer().Form_Click();
    }
}

}  // namespace
