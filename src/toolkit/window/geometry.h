#pragma once

#include <cmath>

namespace toolkit {

// Layout is given in twips; at 96 dots per inch a pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / static_cast<double>(kTwipsPerPixel)));
}

// Left, top, width and height in twips, relative to the container's inner area.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// &H00BBGGRR& for a plain colour; the top bit set means a system colour by its index.
using Color = unsigned int;

namespace colors {
inline constexpr Color kBlack = 0x00000000;
inline constexpr Color kBlue = 0x00FF0000;
inline constexpr Color kWindowBackground = 0x80000005;
inline constexpr Color kWindowText = 0x80000008;
inline constexpr Color kHighlight = 0x8000000D;
inline constexpr Color kButtonFace = 0x8000000F;
}  // namespace colors

enum class MousePointer { Default, Hourglass };

}  // namespace toolkit
