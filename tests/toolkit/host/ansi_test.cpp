#include "toolkit/host/ansi.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Held {
    std::string text;
    std::string bytes;
};

void PrintTo(const Held& c, std::ostream* os) { *os << c.text; }

class AnsiHeld : public testing::TestWithParam<Held> {};

TEST_P(AnsiHeld, EncodesAndDecodesBothWays) {
    const Held& c = GetParam();
    const toolkit::AnsiBytes encoded = toolkit::ToAnsi(c.text);
    EXPECT_TRUE(encoded.Complete());
    EXPECT_EQ(encoded.bytes, c.bytes);
    const toolkit::AnsiText decoded = toolkit::FromAnsi(c.bytes);
    EXPECT_TRUE(decoded.Valid());
    EXPECT_EQ(decoded.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, AnsiHeld,
    testing::Values(Held{"", ""}, Held{"C:\\Photos", "C:\\Photos"},
                    Held{"D:\\画像", "D:\\\x89\xE6\x91\x9C"}, Held{"~", "~"},  // 0x7E stays a tilde
                    Held{"ｱｲ", "\xB1\xB2"},            // half-width katakana: one byte each
                    Held{"Ａｚ", "\x82\x60\x82\x9A"},  // full-width Latin
                    Held{"～", "\x81\x60"},            // the full-width tilde
                    Held{"①", "\x87\x40"},             // NEC special characters
                    Held{"纊", "\xFA\x5C"},            // IBM extensions
                    Held{"\xEE\x80\x80", "\xF0\x40"},  // the user-defined area
                    Held{"a,b c", "a,b c"}));

struct NotHeld {
    std::string text;
    std::vector<std::string> unencodable;
};

void PrintTo(const NotHeld& c, std::ostream* os) { *os << c.text; }

class AnsiNotHeld : public testing::TestWithParam<NotHeld> {};

TEST_P(AnsiNotHeld, ReportsEachCharacterOnce) {
    const NotHeld& c = GetParam();
    const toolkit::AnsiBytes encoded = toolkit::ToAnsi(c.text);
    EXPECT_FALSE(encoded.Complete());
    EXPECT_EQ(encoded.unencodable, c.unencodable);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, AnsiNotHeld,
    testing::Values(NotHeld{"C:\\Café", {"é"}}, NotHeld{"C:\\é\\画像\\😀\\é", {"é", "😀"}},
                    // Taken one way only: each would read back as another character.
                    NotHeld{"C:\\¥100", {"¥"}},  // 0x5C, which reads back as "\"
                    NotHeld{"〜", {"〜"}},       // WAVE DASH, read back as FULLWIDTH TILDE
                    NotHeld{"−", {"−"}},         // MINUS SIGN
                    NotHeld{"‖¢¬", {"‖", "¢", "¬"}},
                    NotHeld{"a\xFF"
                            "b",
                            {"\xEF\xBF\xBD"}},                    // not UTF-8 at all
                    NotHeld{"\xED\xA0\x80", {"\xEF\xBF\xBD"}}));  // an encoded surrogate

struct Invalid {
    std::string bytes;
    std::size_t at;
};

void PrintTo(const Invalid& c, std::ostream* os) {
    *os << testing::PrintToString(c.bytes) << " at " << c.at;
}

class AnsiInvalid : public testing::TestWithParam<Invalid> {};

TEST_P(AnsiInvalid, ReportsWhereTheBytesStopBeingCodePage932) {
    const toolkit::AnsiText decoded = toolkit::FromAnsi(GetParam().bytes);
    ASSERT_FALSE(decoded.Valid());
    EXPECT_EQ(*decoded.invalidAt, GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(Bytes, AnsiInvalid,
                         testing::Values(Invalid{"\x80", 0}, Invalid{"ab\xA0", 2},
                                         Invalid{"C:\\Caf\xE9", 6},  // a lead byte cut off
                                         Invalid{"\x81\x7F"
                                                 "a",
                                                 0},                      // no such trail byte
                                         Invalid{"\x89\xE6\x85\x40", 2},  // an empty row
                                         Invalid{"x\xFD", 1}, Invalid{"\xFF", 0}));

// Whatever the file holds and decodes can be written back: every character that two bytes of
// code page 932 give is one that the encoder takes again.
TEST(Ansi, EveryDecodedCharacterEncodesAgain) {
    int decodedCount = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const toolkit::AnsiText decoded = toolkit::FromAnsi(bytes);
            if (!decoded.Valid()) continue;
            ++decodedCount;
            const toolkit::AnsiBytes encoded = toolkit::ToAnsi(decoded.text);
            ASSERT_TRUE(encoded.Complete()) << std::hex << lead << " " << trail;
            EXPECT_EQ(toolkit::FromAnsi(encoded.bytes).text, decoded.text);
        }
    }
    EXPECT_GT(decodedCount, 7000);  // the JIS rows, NEC's and IBM's extensions, user-defined
}

}  // namespace
