#include "favorites/bookmark_file.h"

#include <unordered_set>

#include "toolkit/ansi.h"
#include "toolkit/error.h"

namespace favorites {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Splits at CR LF, CR or LF. A trail byte of code page 932 is never 0x0D or 0x0A, so splitting
// the bytes before decoding cannot cut a character in two.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

BookmarkFile ParseBookmarks(std::string_view bytes) {
    BookmarkFile file;
    // Views into `bytes`, which outlives the loop; a search of the list itself would make a large
    // file take quadratic time.
    std::unordered_set<std::string_view> keptForeign;
    for (const std::string_view line : SplitLines(bytes)) {
        if (line.empty()) continue;
        const toolkit::AnsiText decoded = toolkit::FromAnsi(line);
        if (!decoded.Valid()) {
            if (keptForeign.insert(line).second) file.foreignLines.emplace_back(line);
            continue;
        }
        file.entries.Add(decoded.text, decoded.text);
    }
    return file;
}

std::string FormatBookmarks(const toolkit::Collection& entries,
                            const std::vector<std::string>& foreignLines) {
    std::string bytes;
    for (const std::string& entry : entries) {
        const toolkit::AnsiBytes encoded = toolkit::ToAnsi(entry);
        if (!encoded.Complete()) {
            throw toolkit::Error("シフト JIS で表せない文字を含むパスがあります: " + entry);
        }
        bytes += encoded.bytes;
        bytes += kLineEnd;
    }
    for (const std::string& line : foreignLines) {
        bytes += line;
        bytes += kLineEnd;
    }
    return bytes;
}

}  // namespace favorites
