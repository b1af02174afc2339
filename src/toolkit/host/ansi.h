#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Code page 932 (Shift-JIS as Windows writes it), the ANSI code page of the Japanese systems the
// favorites file comes from. Text elsewhere in the program is UTF-8.

struct AnsiBytes {
    std::string bytes;  // whole only when nothing is unencodable
    // Each character (UTF-8) that code page 932 cannot hold exactly, once, in order of first
    // appearance; a byte that is not UTF-8 is reported as U+FFFD.
    std::vector<std::string> unencodable;
    bool Complete() const { return unencodable.empty(); }
};

// A character counts as held only when its bytes decode back to the same character: code page 932
// takes some characters one way only (U+00A5 becomes 0x5C and reads back as "\"), and writing those
// would change the text.
AnsiBytes ToAnsi(std::string_view text);

struct AnsiText {
    std::string text;                      // UTF-8; whole only when invalidAt is empty
    std::optional<std::size_t> invalidAt;  // offset of the first sequence that is not code page 932
    bool Valid() const { return !invalidAt.has_value(); }
};

AnsiText FromAnsi(std::string_view bytes);

}  // namespace toolkit
