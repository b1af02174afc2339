#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "toolkit/host/error.h"
#include "toolkit/picture/resources.h"
#include "toolkit/window/application.h"

namespace {

// The version metadata compiled into the executable, as the toolkit reads it.
TEST(MetadataTest, HoldsTheProgramsVersionAndStrings) {
    namespace App = toolkit::App;
    EXPECT_EQ(App::Title(), "Orvindel");
    EXPECT_EQ(App::Major(), 1);
    EXPECT_EQ(App::Minor(), 7);
    EXPECT_EQ(App::Revision(), 0);
    EXPECT_EQ(App::FileVersion(), "1.07");
    EXPECT_EQ(App::ProductVersion(), "1.07");
    EXPECT_EQ(App::ProductName(), "Orvindel");
    EXPECT_EQ(App::InternalName(), "orvindel");
    // On this platform the executable has no extension.
    EXPECT_EQ(App::OriginalFilename(), "orvindel");
    EXPECT_EQ(App::Comments().rfind("https://", 0), 0u) << App::Comments();
    EXPECT_NE(App::LegalCopyright().find("the Orvindel developers"), std::string::npos);
    EXPECT_FALSE(App::CompanyName().empty());
}

// The desktop matches the program's windows to its installed desktop entry by this name.
TEST(MetadataTest, TheWindowsNameTheDesktopEntryByTheApplicationId) {
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "invalid.orvindel.Orvindel");
}

bool IsStandardColour(QRgb pixel) {
    static const std::set<QRgb> colours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return colours.count(pixel & 0xFFFFFF) == 1;
}

TEST(WindowIconTest, IsEmbeddedThirtyTwoSquareInSixteenColoursOnTransparency) {
    const toolkit::Picture icon = toolkit::ResourcePicture("orvindel-icon.png");
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    const QImage& pixels = icon.Pixels();
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            const int alpha = qAlpha(pixel);
            // A mask, as an icon has: each pixel is either fully there or not at all.
            ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
            if (alpha == 255) {
                ++opaque;
                EXPECT_TRUE(IsStandardColour(pixel))
                    << x << "," << y << " " << QColor(pixel).name().toStdString();
            }
        }
    }
    EXPECT_GT(opaque, 32 * 32 / 2);
    EXPECT_LT(opaque, 32 * 32);
    // The corners off the window and the folder show through.
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        EXPECT_EQ(qAlpha(pixels.pixel(x, y)), 0) << x << "," << y;
    }
    struct Spot {
        const char* what;
        int x, y;
        QRgb colour;
    } spots[] = {
        {"window face, upper left", 4, 14, 0xC0C0C0},
        {"title bar", 14, 5, 0x0000FF},
        {"folder, lower right", 20, 24, 0xFFFF00},
    };
    for (const auto& spot : spots) {
        EXPECT_EQ(pixels.pixel(spot.x, spot.y), 0xFF000000 | spot.colour) << spot.what;
    }
}

// The icon theme's pictures beside the sources, as an install lays them out.
std::filesystem::path ThemeIcon(const std::string& size, const std::string& extension) {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
           "data/icons/hicolor" / size / "apps" / ("invalid.orvindel.Orvindel." + extension);
}

QImage ThemePicture(int size) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    return QImage(QString::fromStdString(ThemeIcon(name, "png").string()))
        .convertToFormat(QImage::Format_ARGB32);
}

// The large sizes are the window icon with each pixel a square of two, four or eight.
TEST(ThemeIconTest, TheLargeSizesAreTheWindowIconInSquares) {
    const QImage icon = toolkit::ResourcePicture("orvindel-icon.png")
                            .Pixels()
                            .convertToFormat(QImage::Format_ARGB32);
    for (const int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage theme = ThemePicture(size);
        ASSERT_EQ(theme.size(), QSize(size, size));
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb want = icon.pixel(x * 32 / size, y * 32 / size);
                const QRgb got = theme.pixel(x, y);
                if (qAlpha(want) != qAlpha(got) || (qAlpha(want) && want != got)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Whether a fill from the seed through the pixels that are not the border's reaches the edge of
// the picture or a transparent pixel: a gap in the outline.
bool Leaks(const QImage& picture, QPoint seed, const std::set<QRgb>& border) {
    std::vector<QPoint> todo{seed};
    std::set<std::pair<int, int>> seen;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!picture.rect().contains(p) || qAlpha(picture.pixel(p)) == 0) return true;
        if (border.count(picture.pixel(p)) || !seen.insert({p.x(), p.y()}).second) continue;
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            todo.push_back(p + step);
        }
    }
    return false;
}

// From the seed in the direction step: the length of the first run of the colour.
int RunOf(const QImage& picture, QPoint seed, QPoint step, QRgb colour) {
    QPoint p = seed;
    while (picture.rect().contains(p) && picture.pixel(p) != colour) p += step;
    int run = 0;
    for (; picture.rect().contains(p) && picture.pixel(p) == colour; p += step) ++run;
    return run;
}

// The small sizes are drawn for their own grid: in the 16 colours on a mask, the folder's and
// the window's outlines whole, and every edge of one width, as wide as at the other sides.
TEST(ThemeIconTest, TheSmallSizesAreDrawnForTheirGridWithWholeOutlinesOfOneWidth) {
    // A spot inside the folder's body and one on the window's face, of each size.
    const struct {
        int size;
        int stroke;
        QPoint folder;
        QPoint window;
    } cases[] = {{16, 1, {10, 12}, {2, 8}},
                 {22, 1, {14, 16}, {3, 11}},
                 {24, 1, {15, 18}, {3, 12}},
                 {48, 2, {31, 36}, {6, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QImage theme = ThemePicture(c.size);
        ASSERT_EQ(theme.size(), QSize(c.size, c.size));
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const QRgb pixel = theme.pixel(x, y);
                ASSERT_TRUE(qAlpha(pixel) == 0 || (qAlpha(pixel) == 255 && IsStandardColour(pixel)))
                    << x << "," << y;
            }
        }
        const QPoint folder = c.folder;
        const QPoint window = c.window;
        ASSERT_EQ(theme.pixel(folder), 0xFFFFFF00u) << "the folder's body";
        ASSERT_EQ(theme.pixel(window), 0xFFC0C0C0u) << "the window's face";
        EXPECT_FALSE(Leaks(theme, folder, {kBlack})) << "the folder's outline has a gap";
        // The window's face ends at its light and dark edges, and at the folder in front.
        EXPECT_FALSE(Leaks(theme, window, {kBlack, kWhite})) << "the window's edges have a gap";
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            EXPECT_EQ(RunOf(theme, folder, step, kBlack), c.stroke)
                << "the folder's edge towards " << step.x() << "," << step.y();
        }
        EXPECT_EQ(RunOf(theme, window, QPoint(-1, 0), kWhite), c.stroke) << "the left edge";
        EXPECT_EQ(RunOf(theme, window, QPoint(0, 1), kBlack), c.stroke) << "the bottom edge";
    }
}

// The scalable icon is drawn as shapes in the same colours, not as a grid of pixel squares,
// which looks as broken at every size as a reduction does.
TEST(ThemeIconTest, TheScalableIconIsDrawnAsShapes) {
    std::ifstream file(ThemeIcon("scalable", "svg"));
    const std::string svg{std::istreambuf_iterator<char>(file), {}};
    ASSERT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
    EXPECT_EQ(svg.find("crispEdges"), std::string::npos);
    const auto count = [&](const std::regex& pattern) {
        return std::distance(std::sregex_iterator(svg.begin(), svg.end(), pattern),
                             std::sregex_iterator());
    };
    EXPECT_GE(count(std::regex("<path ")), 3);
    EXPECT_LE(count(std::regex("<rect ")), 8);
    const std::regex colour("(fill|stroke|stop-color)=\"(#[0-9a-f]{6})\"");
    int colours = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour);
         it != std::sregex_iterator(); ++it, ++colours) {
        const QRgb rgb = QColor(QString::fromStdString((*it)[2].str())).rgb();
        EXPECT_TRUE(IsStandardColour(rgb)) << (*it)[2].str();
    }
    EXPECT_GT(colours, 5);
}

TEST(WindowIconTest, AnUnknownNameIsAnError) {
    EXPECT_THROW(toolkit::ResourcePicture("no-such-picture.png"), toolkit::Error);
}

}  // namespace
