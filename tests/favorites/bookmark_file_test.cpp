/*
 * Checks how the bytes of add.dat turn into a list of favorites and back. ParseBookmarks splits
 * the bytes into entries and foreign lines, each foreign line with its place among the entries,
 * and FormatBookmarks merges both into bytes again. Where the list changes in between,
 * PlaceForeignLines has to adjust the places before the list is formatted. Most tests make the
 * round trip, so a failure on the way back can start in the parser. Escapes such as \x89\xE6 are
 * code page 932 bytes as they stand in the file, while texts such as 画像 are the decoded entries.
 */
#include "favorites/bookmark_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/example_favorites.h"
#include "toolkit/host/ansi.h"
#include "toolkit/host/error.h"

namespace {

const std::string& kExample = testsupport::kExampleFavorites;

// Copies the entries in list order, so a comparison checks their order as well as their texts.
std::vector<std::string> Entries(const favorites::BookmarkFile& file) {
    return {file.entries.begin(), file.entries.end()};
}

// The text is both item and key, because entries are looked up and removed by their path.
toolkit::Collection Of(const std::vector<std::string>& texts) {
    toolkit::Collection collection;
    for (const auto& text : texts) collection.Add(text, text);
    return collection;
}

TEST(BookmarkFile, TheExampleListIsExactlyItsTwentyBytes) {
    // C:\Photos takes 9 bytes and D:\画像 takes 3 plus two double-byte characters, so 7. With CR LF
    // after each line that makes 11 + 9 = 20. In UTF-8 the two characters would take 6 bytes, and
    // the size would be 22.
    ASSERT_EQ(kExample.size(), 20u);
    EXPECT_EQ(favorites::FormatBookmarks(Of({"C:\\Photos", "D:\\画像"})), kExample);
    const favorites::BookmarkFile file = favorites::ParseBookmarks(kExample);
    EXPECT_EQ(Entries(file), (std::vector<std::string>{"C:\\Photos", "D:\\画像"}));
    EXPECT_TRUE(file.foreignLines.empty());
}

TEST(BookmarkFile, AnEmptyListIsNoBytes) {
    // Not even a CR LF is written for an empty list, so an empty file and an empty list stand for
    // each other.
    EXPECT_EQ(favorites::FormatBookmarks(toolkit::Collection()), "");
    const favorites::BookmarkFile file = favorites::ParseBookmarks("");
    EXPECT_EQ(file.entries.Count(), 0);
    EXPECT_TRUE(file.foreignLines.empty());
}

// The entries are decoded texts, while bytes and savedAgain are in code page 932. The saved bytes
// differ from the bytes read where the parser drops empty or repeated lines or where the last line
// end is added.
struct Reading {
    const char* what;
    std::string bytes;
    std::vector<std::string> entries;
    std::string savedAgain;  // what the next save writes
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in a failure
// instead of dumping the struct's raw bytes.
void PrintTo(const Reading& c, std::ostream* os) { *os << c.what; }

class BookmarkFileReading : public testing::TestWithParam<Reading> {};

TEST_P(BookmarkFileReading, GivesTheseEntriesAndSavesThemSo) {
    const Reading& c = GetParam();
    const favorites::BookmarkFile file = favorites::ParseBookmarks(c.bytes);
    EXPECT_EQ(Entries(file), c.entries);
    // The foreign lines are passed on although these files hold none: a line wrongly taken for
    // foreign would be missing from the entries above and yet come back in the saved bytes.
    EXPECT_EQ(favorites::FormatBookmarks(file.entries, file.foreignLines), c.savedAgain);
}

// CR LF counts as one line end. In C:\a, LF, CR, C:\b the LF ends the first line and the CR ends
// an empty one, which is dropped. Keys are compared without regard to case, full-width letters
// included, and the first spelling stays: C:\Photos, D:\x, c:\PHOTOS, C:\Photos leaves C:\Photos
// and D:\x. Blanks at either end belong to the path.
INSTANTIATE_TEST_SUITE_P(
    Files, BookmarkFileReading,
    testing::Values(
        Reading{"three lines in order and case",
                "C:\\b\r\nc:\\A\r\nD:\\Mixed Case\r\n",
                {"C:\\b", "c:\\A", "D:\\Mixed Case"},
                "C:\\b\r\nc:\\A\r\nD:\\Mixed Case\r\n"},
        Reading{"a comma inside a path", "C:\\a,b\r\n", {"C:\\a,b"}, "C:\\a,b\r\n"},
        Reading{"last line without CR LF",
                "C:\\a\r\nD:\\\x89\xE6",
                {"C:\\a", "D:\\画"},
                "C:\\a\r\nD:\\\x89\xE6\r\n"},
        Reading{"lone CR and lone LF end lines",
                "C:\\a\rC:\\b\nC:\\c\r\n",
                {"C:\\a", "C:\\b", "C:\\c"},
                "C:\\a\r\nC:\\b\r\nC:\\c\r\n"},
        Reading{
            "LF CR is two line ends", "C:\\a\n\rC:\\b", {"C:\\a", "C:\\b"}, "C:\\a\r\nC:\\b\r\n"},
        Reading{"empty lines",
                "\r\n\r\nC:\\a\r\n\r\n\n\rC:\\b\r\n\r\n",
                {"C:\\a", "C:\\b"},
                "C:\\a\r\nC:\\b\r\n"},
        Reading{"lines repeating a key",
                "C:\\Photos\r\nD:\\x\r\nc:\\PHOTOS\r\nC:\\Photos\r\n",
                {"C:\\Photos", "D:\\x"},
                "C:\\Photos\r\nD:\\x\r\n"},
        Reading{"full-width case variants",
                "D:\\\x82\x60\r\nD:\\\x82\x81\r\n",
                {"D:\\Ａ"},
                "D:\\\x82\x60\r\n"},
        Reading{"blanks stay part of the path", " C:\\a \r\n", {" C:\\a "}, " C:\\a \r\n"},
        Reading{"a text without a colon",
                "\\\\server\\share\r\n",
                {"\\\\server\\share"},
                "\\\\server\\share\r\n"}),
    [](const auto& info) {
        // GoogleTest allows only ASCII letters, digits and underscores here, and the names within
        // a suite must differ, so two descriptions must not differ in punctuation alone. The cast
        // is needed because isalnum is undefined for a negative char.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A line that is not code page 932 (here: Latin-1 from another system, a cut-off lead byte, a
// byte no code page 932 character starts with) is no entry, yet the lines after it are read,
// and the next save writes it back byte for byte where it stood, as often as it stands.
TEST(BookmarkFile, LinesThatAreNotCodePage932AreKeptAsTheyAre) {
    const std::string bytes =
        "C:\\a\r\nC:\\Caf\xE9\r\nD:\\\x89\xE6\x91\x9C\r\nC:\\\x80x\r\nC:\\Caf\xE9\r\nC:\\b\r\n";
    const favorites::BookmarkFile file = favorites::ParseBookmarks(bytes);
    EXPECT_EQ(Entries(file), (std::vector<std::string>{"C:\\a", "D:\\画像", "C:\\b"}));
    // The number is the count of entries read before the line: 1 after C:\a, 2 once D:\画像 has been
    // read as well. Lines with the same number keep the order they had in the file.
    EXPECT_EQ(file.foreignLines, (std::vector<favorites::ForeignLine>{
                                     {1, "C:\\Caf\xE9"}, {2, "C:\\\x80x"}, {2, "C:\\Caf\xE9"}}));
    EXPECT_EQ(favorites::FormatBookmarks(file.entries, file.foreignLines), bytes);
}

// Shapes of add.dat with lines the program cannot read (F: not code page 932, N: a NUL in it)
// among the entries: a save of the list as it was read writes the same bytes, and a registration
// or a deletion moves no other line.
struct Shape {
    const char* what;
    std::string bytes;
    std::string registered;  // after C:\new is registered
    // This is the key in decoded form, not file bytes. Case does not matter, so C:\B deletes C:\b,
    // and a key that is not listed, such as C:\x where the file holds foreign lines only, leaves
    // the list as it was.
    const char* deleted;     // the entry deleted
    std::string afterDeletion;
};

void PrintTo(const Shape& c, std::ostream* os) { *os << c.what; }

class BookmarkFileShapes : public testing::TestWithParam<Shape> {};

TEST_P(BookmarkFileShapes, KeepEveryLineWhereItStood) {
    const Shape& c = GetParam();
    const favorites::BookmarkFile file = favorites::ParseBookmarks(c.bytes);
    const std::vector<std::string> was = Entries(file);
    EXPECT_EQ(favorites::FormatBookmarks(file.entries, file.foreignLines), c.bytes)
        << "nothing changed";
    // Each call starts from a fresh copy of the places read from the file, because
    // PlaceForeignLines changes the lines it is given. The old entries must be those that the
    // places were counted against, hence the snapshot taken before any change.
    const auto placedAmong = [&](const toolkit::Collection& now) {
        std::vector<favorites::ForeignLine> lines = file.foreignLines;
        favorites::PlaceForeignLines(was, lines, now);
        return lines;
    };
    EXPECT_EQ(favorites::FormatBookmarks(file.entries, placedAmong(file.entries)), c.bytes)
        << "nothing changed, placed again";

    // The registration and the deletion each work on their own copy of the list, so the deletion
    // does not see C:\new.
    toolkit::Collection registered = file.entries;
    registered.Add("C:\\new", "C:\\new");
    EXPECT_EQ(favorites::FormatBookmarks(registered, placedAmong(registered)), c.registered);

    toolkit::Collection deleted = file.entries;
    deleted.Remove(c.deleted);
    const std::vector<favorites::ForeignLine> placed = placedAmong(deleted);
    EXPECT_EQ(favorites::FormatBookmarks(deleted, placed), c.afterDeletion);
    // Read back, the file places its lines as they were placed.
    const favorites::BookmarkFile again = favorites::ParseBookmarks(c.afterDeletion);
    EXPECT_EQ(again.foreignLines, placed);
}

// The explicit length keeps the NUL and the y after it. Built from the literal alone, the string
// would end at the NUL and be the valid entry C:\x.
const std::string kNul("C:\\x\0y", 6);

// A deletion lowers the places behind it by one: in the run between every two entries the places
// are 0, 1, 1, 2, 3, and without C:\b they are 0, 1, 1, 1, 2. Foreign lines after the last entry
// stay at the end, so registering C:\new moves the last place from 3 to 4. With foreign lines
// only, place 0 is the head and the end at once, and the end wins: C:\new is written before them.
INSTANTIATE_TEST_SUITE_P(
    AddDat, BookmarkFileShapes,
    testing::Values(
        Shape{"entries only", "C:\\a\r\nC:\\b\r\nC:\\c\r\n",
              "C:\\a\r\nC:\\b\r\nC:\\c\r\nC:\\new\r\n", "C:\\b", "C:\\a\r\nC:\\c\r\n"},
        Shape{"a foreign line first", "\xFF\r\nC:\\a\r\nC:\\b\r\n",
              "\xFF\r\nC:\\a\r\nC:\\b\r\nC:\\new\r\n", "C:\\a", "\xFF\r\nC:\\b\r\n"},
        Shape{"a foreign line in the middle", "C:\\a\r\n\xFF\r\nC:\\b\r\n",
              "C:\\a\r\n\xFF\r\nC:\\b\r\nC:\\new\r\n", "C:\\a", "\xFF\r\nC:\\b\r\n"},
        Shape{"a foreign line last", "C:\\a\r\nC:\\b\r\n\xFF\r\n",
              "C:\\a\r\nC:\\b\r\nC:\\new\r\n\xFF\r\n", "C:\\b", "C:\\a\r\n\xFF\r\n"},
        Shape{"a NUL line in the middle", "C:\\a\r\n" + kNul + "\r\nC:\\b\r\nC:\\c\r\n",
              "C:\\a\r\n" + kNul + "\r\nC:\\b\r\nC:\\c\r\nC:\\new\r\n", "C:\\b",
              "C:\\a\r\n" + kNul + "\r\nC:\\c\r\n"},
        Shape{"repeated identical foreign lines",
              "\x80\r\n\x80\r\nC:\\a\r\n\x80\r\nC:\\b\r\n\x80\r\n\x80\r\n",
              "\x80\r\n\x80\r\nC:\\a\r\n\x80\r\nC:\\b\r\nC:\\new\r\n\x80\r\n\x80\r\n", "C:\\a",
              "\x80\r\n\x80\r\n\x80\r\nC:\\b\r\n\x80\r\n\x80\r\n"},
        Shape{"a run between every two entries",
              "\x81\r\nC:\\a\r\n\x82\r\n\x83\r\nC:\\b\r\n\x84\r\nC:\\c\r\n\x85\r\n",
              "\x81\r\nC:\\a\r\n\x82\r\n\x83\r\nC:\\b\r\n\x84\r\nC:\\c\r\nC:\\new\r\n\x85\r\n",
              "C:\\b", "\x81\r\nC:\\a\r\n\x82\r\n\x83\r\n\x84\r\nC:\\c\r\n\x85\r\n"},
        Shape{"the last entry deleted before a foreign line", "C:\\a\r\nC:\\b\r\n\xFF\r\n",
              "C:\\a\r\nC:\\b\r\nC:\\new\r\n\xFF\r\n", "C:\\B", "C:\\a\r\n\xFF\r\n"},
        Shape{"foreign lines only", "\xFF\r\n\xFF\r\n", "C:\\new\r\n\xFF\r\n\xFF\r\n", "C:\\x",
              "\xFF\r\n\xFF\r\n"},
        Shape{"the program's own Shift-JIS entries around Latin-1",
              "D:\\\x89\xE6\x91\x9C\r\nC:\\Caf\xE9\r\nD:\\\x83\x74\x83\x48\r\n",
              "D:\\\x89\xE6\x91\x9C\r\nC:\\Caf\xE9\r\nD:\\\x83\x74\x83\x48\r\nC:\\new\r\n",
              "D:\\画像", "C:\\Caf\xE9\r\nD:\\\x83\x74\x83\x48\r\n"}),
    [](const auto& info) {
        // Blanks, hyphens and the apostrophe all turn into underscores, so "the program's own"
        // becomes the_program_s_own.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// 200,000 copies of one foreign line are 200,000 lines after a save.
TEST(BookmarkFile, EveryRepeatOfAForeignLineIsKept) {
    // The copies share one text and one place, so a store that merged equal lines would keep a
    // single one. The entry behind them shows that the reading goes on past the run.
    std::string bytes = "C:\\a\r\n";
    for (int i = 0; i < 200'000; ++i) bytes += "C:\\Caf\xE9\r\n";
    bytes += "C:\\b\r\n";
    const favorites::BookmarkFile file = favorites::ParseBookmarks(bytes);
    EXPECT_EQ(file.foreignLines.size(), 200'000u);
    EXPECT_EQ(favorites::FormatBookmarks(file.entries, file.foreignLines), bytes);
}

// A character without a code, or a line break that would read back as two entries.
TEST(BookmarkFile, AnEntryAddDatCannotHoldIsNeverWrittenAsSomethingElse) {
    // A near match would name another folder: ¥ written as byte 5C would read back as a backslash.
    // The line feed in C:\two would leave the entries C:\two and lines. The valid C:\a in front
    // shows that one such entry makes the whole call throw, rather than being left out.
    for (const char* entry : {"C:\\Café", "C:\\¥", "C:\\〜", "C:\\two\nlines", "C:\\a\rb"}) {
        SCOPED_TRACE(entry);
        EXPECT_THROW(favorites::FormatBookmarks(Of({"C:\\a", entry})), toolkit::Error);
    }
}

// Random bytes hold every kind of line at once: entries, case variants, foreign lines and repeats
// of them. Whatever the file held comes back from a save: each entry's key and each foreign line,
// and reading the saved file gives the same again.
TEST(BookmarkFile, ASaveOfRandomBytesLosesNoLine) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated. The cast
    // below keeps the low byte of each number.
    std::mt19937 random(932);
    std::string bytes(std::size_t{256} * 1024, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    const favorites::BookmarkFile file = favorites::ParseBookmarks(bytes);
    const std::string saved = favorites::FormatBookmarks(file.entries, file.foreignLines);
    const favorites::BookmarkFile again = favorites::ParseBookmarks(saved);
    EXPECT_EQ(Entries(again), Entries(file));
    EXPECT_EQ(again.foreignLines, file.foreignLines);
    // These bounds keep the comparisons above from passing on lists that are nearly empty.
    ASSERT_GT(file.entries.Count(), 50);
    ASSERT_GT(file.foreignLines.size(), 1000u);
    std::set<std::string> savedLines;
    // The step of two relies on FormatBookmarks ending each line with CR LF, the last one
    // included.
    for (std::size_t start = 0, end; start < saved.size(); start = end + 2) {
        end = saved.find("\r\n", start);
        savedLines.insert(saved.substr(start, end - start));
    }
    // The source bytes are cut here without the parser, so a line that it loses is noticed even
    // when both parsed results agree.
    std::size_t lines = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        // The minimum turns a search without a hit into the end of the bytes, for a last line
        // without a line end. A CR LF is cut twice and gives an empty line in between, which is
        // skipped below.
        const std::size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        ++lines;
        const toolkit::AnsiText decoded = toolkit::FromAnsi(line);
        // A NUL makes a line foreign even when it decodes. An entry is looked up by key, so a case
        // variant that was dropped as a repeat still counts as kept.
        if (decoded.Valid() && line.find('\0') == std::string::npos) {
            EXPECT_TRUE(again.entries.Contains(decoded.text)) << "entry lost";
        } else {
            // The saved lines form a set, so the count is 0 or 1 however often the line was
            // written.
            EXPECT_EQ(savedLines.count(line), 1u) << "foreign line lost";
        }
    }
    EXPECT_GT(lines, 1000u);
}

}  // namespace
