// Reads the input as add.dat, writes the result back and reads that again: nothing the file
// held may be lost, and a second round changes nothing.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "favorites/bookmark_file.h"
#include "fuzz/harness.h"
#include "toolkit/host/ansi.h"
#include "toolkit/host/error.h"

namespace {

std::vector<std::string> Entries(const favorites::BookmarkFile& file) {
    return {file.entries.begin(), file.entries.end()};
}

std::string Write(const favorites::BookmarkFile& file, const char* round) {
    try {
        return favorites::FormatBookmarks(file.entries, file.foreignLines);
    } catch (const toolkit::Error& error) {
        fuzzing::Fail(std::string("what the ") + round +
                      " read gave cannot be written: " + error.what());
    }
}

// Every line of the file is an entry, or a case variant of one, or kept as a foreign line. CR LF
// splits into a line and an empty one, which is passed over like every empty line.
void CheckEveryLineKept(std::string_view bytes, const favorites::BookmarkFile& file) {
    auto check = [&file](const std::string& line) {
        if (line.empty()) return;
        const toolkit::AnsiText text = toolkit::FromAnsi(line);
        fuzzing::Observe(
            {1, fuzzing::Magnitude(static_cast<long long>(line.size())),
             text.Valid() ? -1 : fuzzing::Magnitude(static_cast<long long>(*text.invalidAt))});
        const auto& foreign = file.foreignLines;
        // A line with a NUL is kept as it is, as a line that is not code page 932.
        const bool entry = text.Valid() && line.find('\0') == std::string::npos;
        const bool kept =
            entry ? file.entries.Contains(text.text)
                  : std::any_of(foreign.begin(), foreign.end(),
                                [&](const favorites::ForeignLine& f) { return f.bytes == line; });
        if (!kept) fuzzing::Fail("a line of the file was lost: " + line);
    };
    std::string line;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            check(line);
            line.clear();
        } else {
            line += c;
        }
    }
    check(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const favorites::BookmarkFile first = favorites::ParseBookmarks(bytes);
    CheckEveryLineKept(bytes, first);
    fuzzing::Observe({2, fuzzing::Magnitude(first.entries.Count()),
                      fuzzing::Magnitude(static_cast<long long>(first.foreignLines.size()))});
    const std::string written = Write(first, "first");
    const favorites::BookmarkFile second = favorites::ParseBookmarks(written);
    if (Entries(second) != Entries(first)) fuzzing::Fail("the entries changed on the way back");
    if (second.foreignLines != first.foreignLines) {
        fuzzing::Fail("the foreign lines changed on the way back");
    }
    if (Write(second, "second") != written) fuzzing::Fail("a second save writes other bytes");
    return 0;
}
