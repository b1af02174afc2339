#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <set>
#include <string>

#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/resources.h"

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

TEST(WindowIconTest, AnUnknownNameIsAnError) {
    EXPECT_THROW(toolkit::ResourcePicture("no-such-picture.png"), toolkit::Error);
}

}  // namespace
