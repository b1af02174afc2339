#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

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

// The desktop's sizes keep the pixel-art look: each pixel is the window icon's pixel under its
// centre.
TEST(ThemeIconTest, EachSizeIsTheWindowIconResampledToItsNearestPixels) {
    const QImage icon = toolkit::ResourcePicture("orvindel-icon.png")
                            .Pixels()
                            .convertToFormat(QImage::Format_ARGB32);
    for (const int size : {16, 22, 24, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const QImage theme = QImage(QString::fromStdString(ThemeIcon(name, "png").string()))
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(theme.size(), QSize(size, size));
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb want =
                    icon.pixel((2 * x + 1) * 32 / (2 * size), (2 * y + 1) * 32 / (2 * size));
                const QRgb got = theme.pixel(x, y);
                if (qAlpha(want) != qAlpha(got) || (qAlpha(want) && want != got)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The scalable icon is the same picture, drawn as squares of one pixel.
TEST(ThemeIconTest, TheScalableIconDrawsTheWindowIconsPixels) {
    std::ifstream file(ThemeIcon("scalable", "svg"));
    const std::string svg{std::istreambuf_iterator<char>(file), {}};
    ASSERT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
    QImage drawn(32, 32, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9a-f]{6})"/>)re");
    int rects = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it, ++rects) {
        const auto& m = *it;
        const QRgb colour = QColor(QString::fromStdString(m[5].str())).rgb();
        for (int y = std::stoi(m[2]); y < std::stoi(m[2]) + std::stoi(m[4]); ++y) {
            for (int x = std::stoi(m[1]); x < std::stoi(m[1]) + std::stoi(m[3]); ++x) {
                drawn.setPixel(x, y, colour);
            }
        }
    }
    EXPECT_GT(rects, 0);
    const QImage icon = toolkit::ResourcePicture("orvindel-icon.png")
                            .Pixels()
                            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb want = icon.pixel(x, y);
            ASSERT_EQ(qAlpha(want) ? want : 0u, drawn.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(WindowIconTest, AnUnknownNameIsAnError) {
    EXPECT_THROW(toolkit::ResourcePicture("no-such-picture.png"), toolkit::Error);
}

}  // namespace
