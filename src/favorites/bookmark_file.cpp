#include "favorites/bookmark_file.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "toolkit/host/ansi.h"
#include "toolkit/host/error.h"

namespace favorites {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Splits at CR LF, CR or LF. A trail byte of code page 932 is never 0x0D or 0x0A, so splitting
// the bytes before decoding cannot cut a character in two.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    // At most one line a line end, and one more; reserving them up front keeps a large file from
    // being copied again and again as the list grows.
    lines.reserve(static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), IsLineEnd)) +
                  1);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
        lines.push_back(bytes.substr(start, end - start));
        if (end == bytes.size()) break;
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

// The foreign lines kept so far, by hash, in one flat table: a line costs one probe into it as a
// rule, where a node per line scattered over the heap made each line of a large file slower
// than one of a small file.
class KeptLines {
  public:
    // `lines` outlives the table, which names its lines by their index.
    KeptLines(const std::vector<std::string_view>& lines) : lines_(lines) {
        std::size_t size = 16;
        while (size < lines.size() * 2) size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
    }

    // Whether lines_[index] is the first of its bytes; remembers it.
    bool Insert(std::uint32_t index) {
        const std::string_view line = lines_[index];
        const std::size_t hash = std::hash<std::string_view>{}(line);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.indexPlusOne == 0) {
                slot = {hash, index + 1};
                return true;
            }
            if (slot.hash == hash && lines_[slot.indexPlusOne - 1] == line) return false;
        }
    }

  private:
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t indexPlusOne = 0;  // 0: empty
    };
    const std::vector<std::string_view>& lines_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace

BookmarkFile ParseBookmarks(std::string_view bytes) {
    BookmarkFile file;
    // Views into `bytes`, which outlives the loop; a search of the list itself would make a large
    // file take quadratic time.
    const std::vector<std::string_view> lines = SplitLines(bytes);
    KeptLines keptForeign(lines);
    for (std::uint32_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        if (line.empty()) continue;
        const toolkit::AnsiText decoded = toolkit::FromAnsi(line);
        if (!decoded.Valid()) {
            if (keptForeign.Insert(index)) file.foreignLines.emplace_back(line);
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
        if (entry.find_first_of("\r\n") != std::string::npos) {
            throw toolkit::Error("改行を含むパスがあります: " + entry);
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
