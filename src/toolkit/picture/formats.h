#pragma once

#include <array>
#include <string>
#include <string_view>

namespace toolkit {

// A picture format the program reads: the file list shows the files whose names end in one of
// its extensions, and the decoder reads the format taken from the content.
struct PictureFormat {
    std::string_view name;  // as the format is named when read from the content
    std::array<std::string_view, 2> extensions;
    bool byLibjpeg = false;  // decoded by libjpeg-turbo itself, not by one of Qt's readers
};

inline constexpr std::array<PictureFormat, 5> kPictureFormats{{
    {"bmp", {"bmp"}},
    {"gif", {"gif"}},
    {"jpeg", {"jpeg", "jpg"}, true},
    {"ico", {"ico"}},
    {"cur", {"cur"}},
}};

// The file list's wildcards for every format, joined by ";": "*.bmp;*.gif;...".
std::string PicturePattern();

}  // namespace toolkit
