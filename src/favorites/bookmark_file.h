#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/host/collection.h"

namespace favorites {

// A line of add.dat that is no favorite the program can show or enter: bytes that are not code
// page 932 (a file written on a system with another code page, or damaged), or a line that holds
// a NUL, which no path can. It is written back byte for byte where it stood, so that saving loses
// nothing the file held, each time it stands.
struct ForeignLine {
    std::size_t after = 0;  // how many of the file's entries stand before it
    std::string bytes;
    bool operator==(const ForeignLine&) const = default;
};

// What "add.dat" holds: one folder path a line, code page 932, each line ending in CR LF.
struct BookmarkFile {
    // The paths, in file order, under keys equal to their texts.
    toolkit::Collection entries;
    // In file order.
    std::vector<ForeignLine> foreignLines;
};

// Any of CR LF, a lone CR and a lone LF ends a line; a last line without one is read as well.
// Empty lines and lines whose key repeats an earlier one are passed over.
BookmarkFile ParseBookmarks(std::string_view bytes);

// The entries in list order, each foreign line after as many of them as its place says, each line
// followed by CR LF; no byte-order mark, and an empty list is no bytes at all. Throws
// toolkit::Error when an entry holds a character that code page 932 cannot hold, rather than
// write it as something else.
std::string FormatBookmarks(const toolkit::Collection& entries,
                            const std::vector<ForeignLine>& foreignLines = {});

// Places the foreign lines of a file whose entries were `was` among `now`, the list that replaces
// them: each stays after the entry it followed, or where that entry stood once it is deleted; the
// lines after the last entry stay after every entry, the new ones included.
void PlaceForeignLines(const std::vector<std::string>& was, std::vector<ForeignLine>& foreignLines,
                       const toolkit::Collection& now);

// The list after a save in place that did not finish (a failed write, a kill): `kept`, the file
// as it was before, which the save kept a copy of, then the entries of `written`, what the file
// holds now, that `kept` lacks. A file cut short may end in a line cut short: a last line without
// its line end is no entry; and its lines that are no favorites may be what the failure left
// there, so only those of `kept` are kept.
BookmarkFile RecoverBookmarks(std::string_view kept, std::string_view written);

// The list a save writes: the entries on disk now, less those this copy deleted since it last
// read or wrote the file (in `synced`, not in `current`), then those it added (in `current`, not
// in `synced`) that are not on disk already, in the order it added them. Entries nobody touched
// keep their order; entries two copies added follow in the order the copies saved them.
toolkit::Collection MergeBookmarks(const toolkit::Collection& onDisk,
                                   const std::vector<std::string>& synced,
                                   const toolkit::Collection& current);

// The entry a folder path becomes. A name kept as code page 932 bytes (from an old Windows disk)
// becomes the text those bytes are, as the lists show it, so that add.dat gets the same bytes.
struct EntryText {
    std::string entry;
    // What add.dat cannot hold, once each in order: the characters code page 932 lacks, and the
    // bytes that are neither UTF-8 nor code page 932, as their values ("0xFF").
    std::vector<std::string> unencodable;
    std::vector<std::string> strayBytes;
    bool Complete() const { return unencodable.empty() && strayBytes.empty(); }
};
EntryText EntryForPath(const std::string& path);

}  // namespace favorites
