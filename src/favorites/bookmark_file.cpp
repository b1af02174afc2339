#include "favorites/bookmark_file.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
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

}  // namespace

BookmarkFile ParseBookmarks(std::string_view bytes) {
    BookmarkFile file;
    for (const std::string_view line : SplitLines(bytes)) {
        if (line.empty()) continue;
        // Code page 932 takes a NUL as a character, but the host cuts a path there: such an
        // entry would show one folder and enter another.
        const bool hasNul = line.find('\0') != std::string_view::npos;
        const toolkit::AnsiText decoded = hasNul ? toolkit::AnsiText{} : toolkit::FromAnsi(line);
        if (hasNul || !decoded.Valid()) {
            file.foreignLines.push_back(
                {static_cast<std::size_t>(file.entries.Count()), std::string(line)});
            continue;
        }
        file.entries.Add(decoded.text, decoded.text);
    }
    return file;
}

std::string FormatBookmarks(const toolkit::Collection& entries,
                            const std::vector<ForeignLine>& foreignLines) {
    std::string bytes;
    auto foreign = foreignLines.begin();
    const auto writeForeign = [&](std::size_t upTo) {
        for (; foreign != foreignLines.end() && foreign->after <= upTo; ++foreign) {
            bytes += foreign->bytes;
            bytes += kLineEnd;
        }
    };
    writeForeign(0);
    std::size_t written = 0;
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
        writeForeign(++written);
    }
    writeForeign(SIZE_MAX);
    return bytes;
}

void PlaceForeignLines(const std::vector<std::string>& was, std::vector<ForeignLine>& foreignLines,
                       const toolkit::Collection& now) {
    if (foreignLines.empty()) return;
    std::unordered_map<std::string, std::size_t> position;
    position.reserve(static_cast<std::size_t>(now.Count()));
    std::size_t count = 0;
    for (const std::string& entry : now)
        position.emplace(toolkit::Collection::FoldKey(entry), ++count);
    // placeAfter[k]: where a line that followed the file's first k entries goes in `now`: after
    // the last of them that is still there, and never before a line ahead of it.
    std::vector<std::size_t> placeAfter(was.size() + 1, 0);
    for (std::size_t k = 1; k <= was.size(); ++k) {
        const auto found = position.find(toolkit::Collection::FoldKey(was[k - 1]));
        placeAfter[k] = std::max(placeAfter[k - 1], found == position.end() ? 0 : found->second);
    }
    placeAfter[was.size()] = count;
    for (ForeignLine& line : foreignLines) {
        line.after = placeAfter[std::min(line.after, was.size())];
    }
}

BookmarkFile RecoverBookmarks(std::string_view kept, std::string_view written) {
    BookmarkFile file = ParseBookmarks(kept);
    const std::size_t lastEnd = written.find_last_of("\r\n");
    written = written.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
    const auto keptCount = static_cast<std::size_t>(file.entries.Count());
    for (const std::string& entry : ParseBookmarks(written).entries) file.entries.Add(entry, entry);
    // The lines after the last entry stay after every entry.
    for (ForeignLine& line : file.foreignLines) {
        if (line.after == keptCount) line.after = static_cast<std::size_t>(file.entries.Count());
    }
    return file;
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
