#include "favorites/bookmark_file.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>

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
// rule, and the slots lie side by side rather than a node a line over the heap, so that a line of
// a large file costs what a line of a small one does.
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
        // Code page 932 takes a NUL as a character, but the host cuts a path there: such an
        // entry would show one folder and enter another.
        const bool hasNul = line.find('\0') != std::string_view::npos;
        const toolkit::AnsiText decoded = hasNul ? toolkit::AnsiText{} : toolkit::FromAnsi(line);
        if (hasNul || !decoded.Valid()) {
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

toolkit::Collection MergeBookmarks(const toolkit::Collection& onDisk,
                                   const std::vector<std::string>& synced,
                                   const toolkit::Collection& current) {
    std::unordered_set<std::string> known;
    known.reserve(synced.size());
    for (const std::string& entry : synced) known.insert(toolkit::Collection::FoldKey(entry));
    toolkit::Collection merged;
    for (const std::string& entry : onDisk) {
        const std::string key = toolkit::Collection::FoldKey(entry);
        const bool deletedHere = known.count(key) != 0 && !current.Contains(entry);
        if (!deletedHere) merged.Add(entry, entry);
    }
    for (const std::string& entry : current) {
        if (known.count(toolkit::Collection::FoldKey(entry)) == 0) merged.Add(entry, entry);
    }
    return merged;
}

namespace {

// Whether all of `name` is well-formed UTF-8.
bool IsUtf8(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || i + length > name.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
        }
        const auto second = static_cast<unsigned char>(length > 1 ? name[i + 1] : 0x80);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return false;
        }
        i += length;
    }
    return true;
}

void Note(std::vector<std::string>& list, const std::string& what) {
    if (std::find(list.begin(), list.end(), what) == list.end()) list.push_back(what);
}

std::string ByteValue(char byte) {
    static const char* const kDigits = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

// One name of a path, as the entry holds it.
void AddName(std::string_view name, EntryText& result) {
    if (IsUtf8(name)) {
        for (const std::string& character : toolkit::ToAnsi(name).unencodable) {
            Note(result.unencodable, character);
        }
        result.entry += name;
        return;
    }
    const toolkit::AnsiText decoded = toolkit::FromAnsi(name);
    // Only bytes that come back the same: code page 932 reads a few characters two ways.
    if (decoded.Valid() && toolkit::ToAnsi(decoded.text).bytes == name) {
        result.entry += decoded.text;
        return;
    }
    for (std::size_t at = 0; at < name.size();) {
        const toolkit::AnsiText rest = toolkit::FromAnsi(name.substr(at));
        if (rest.Valid()) break;
        at += *rest.invalidAt;
        Note(result.strayBytes, ByteValue(name[at]));
        ++at;
    }
    if (result.strayBytes.empty()) {
        // Each byte reads as code page 932, yet they would not come back the same.
        for (const std::string& character : toolkit::ToAnsi(decoded.text).unencodable) {
            Note(result.unencodable, character);
        }
        if (result.unencodable.empty()) Note(result.unencodable, decoded.text);
    }
    result.entry += name;
}

}  // namespace

EntryText EntryForPath(const std::string& path) {
    EntryText result;
    const std::string_view whole = path;
    for (std::size_t start = 0;;) {
        const std::size_t end = whole.find('\\', start);
        AddName(whole.substr(start, end == std::string_view::npos ? end : end - start), result);
        if (end == std::string_view::npos) break;
        result.entry += '\\';
        start = end + 1;
    }
    return result;
}

}  // namespace favorites
