/*
 * Builds small EXIF payloads byte by byte and checks which orientation the parser reads from each.
 * The calls on Payload append to one byte vector and return the object, so a case spells out its
 * segment from left to right in either byte order, and Cases pairs each with the number expected.
 * Offsets written in the cases count from the byte-order mark, six bytes into the payload. An
 * expected 0 means that no usable orientation was found, which is how damaged or foreign input
 * must end.
 */
#include "picture/internal/exif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using toolkit::detail::ExifOrientation;

// An APP1 payload written by hand: "Exif\0\0", the TIFF header, then whatever the case puts.
class Payload {
  public:
    // Stops before the offset of the first directory, which the case must add itself. With the
    // usual U32(8) the directory follows at once: 2 bytes of count, 12 for one entry and 4 for the
    // next directory's offset end at 8 + 18 = 26, where values too long for the entry begin.
    explicit Payload(bool big) : big_(big) {
        bytes_ = {'E', 'x', 'i', 'f', 0, 0};
        Text(big ? "MM" : "II");
        U16(0x2A);
    }
    Payload& Text(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Payload& U16(unsigned value) {
        Byte(big_ ? value >> 8 : value);
        Byte(big_ ? value : value >> 8);
        return *this;
    }
    Payload& U32(std::uint32_t value) {
        // The halves follow the file's order just as the bytes within them do: 26 is 00 00 00 1A
        // or 1A 00 00 00.
        return big_ ? U16(value >> 16).U16(value & 0xFFFF) : U16(value & 0xFFFF).U16(value >> 16);
    }
    // A directory entry: tag, type, count and its four bytes of value or offset.
    Payload& Entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
        U16(tag).U16(type).U32(count);
        // Big-endian, a SHORT of 6 is 00 06 00 00; U32 would write 00 00 00 06, whose first half
        // reads as 0. A count of 0 takes this way too.
        if (type == 3 && count <= 2) return U16(value).U16(0);  // a SHORT sits left-justified
        return U32(value);
    }
    Payload& Byte(unsigned value) {
        bytes_.push_back(static_cast<unsigned char>(value & 0xFF));
        return *this;
    }
    // The caller must not cut more than was written, or the unsigned subtraction wraps round to a
    // huge size.
    Payload& Cut(std::size_t bytes) {
        bytes_.resize(bytes_.size() - bytes);
        return *this;
    }
    int Orientation() const { return ExifOrientation(bytes_.data(), bytes_.size()); }

  private:
    bool big_;
    std::vector<unsigned char> bytes_;
};

constexpr unsigned kTag = 0x0112;
constexpr unsigned kShort = 3;
constexpr unsigned kLong = 4;

struct ExifCase {
    std::string shape;
    Payload payload;
    int orientation;
};

std::vector<ExifCase> Cases() {
    std::vector<ExifCase> cases;
    // The chained calls return a reference to a temporary, so the payload is taken by value and
    // copied before that temporary goes.
    auto add = [&](std::string shape, Payload payload, int orientation) {
        cases.push_back({std::move(shape), std::move(payload), orientation});
    };
    for (const bool big : {true, false}) {
        const std::string order = big ? " (big-endian)" : " (little-endian)";
        add("SHORT, one value" + order, Payload(big).U32(8).U16(1).Entry(kTag, kShort, 1, 6).U32(0),
            6);
        add("LONG, one value" + order, Payload(big).U32(8).U16(1).Entry(kTag, kLong, 1, 8).U32(0),
            8);
        add("SHORT, two values" + order,
            Payload(big).U32(8).U16(1).Entry(kTag, kShort, 2, 3).U32(0), 3);
        // Three SHORTs do not fit in the entry: they sit at the offset it holds (26).
        add("SHORT, three values" + order,
            Payload(big).U32(8).U16(1).Entry(kTag, kShort, 3, 26).U32(0).U16(5).U16(1).U16(1), 5);
        add("LONG, two values" + order,
            Payload(big).U32(8).U16(1).Entry(kTag, kLong, 2, 26).U32(0).U32(7).U32(1), 7);
    }
    // Another tag first, the orientation after it.
    add("after another tag",
        Payload(true).U32(8).U16(2).Entry(0x010F, 2, 4, 0).Entry(kTag, kShort, 1, 2).U32(0), 2);
    // Only in IFD1, the thumbnail's directory: says nothing of the picture.
    add("only in IFD1",
        Payload(true)
            .U32(8)
            .U16(1)
            .Entry(0x010F, 2, 4, 0)
            .U32(26)
            .U16(1)
            .Entry(kTag, kShort, 1, 6)
            .U32(0),
        0);
    // IFD0 without it, its next directory pointing back at itself.
    add("a chain that loops", Payload(true).U32(8).U16(1).Entry(0x010F, 2, 4, 0).U32(8), 0);
    add("a wrong type (ASCII)", Payload(true).U32(8).U16(1).Entry(kTag, 2, 1, 6).U32(0), 0);
    add("a wrong type (RATIONAL)", Payload(true).U32(8).U16(1).Entry(kTag, 5, 1, 26).U32(0), 0);
    add("count 0", Payload(true).U32(8).U16(1).Entry(kTag, kShort, 0, 6).U32(0), 0);
    add("a value out of range", Payload(true).U32(8).U16(1).Entry(kTag, kShort, 1, 9).U32(0), 0);
    add("value 0", Payload(true).U32(8).U16(1).Entry(kTag, kShort, 1, 0).U32(0), 0);
    add("IFD0 past the segment", Payload(true).U32(4000).U16(1).Entry(kTag, kShort, 1, 6), 0);
    // Offsets this close to the top of 32 bits wrap when a few bytes are added: 0xFFFFFFFE + 2 is
    // 0, which a plain comparison with the segment's size would let through.
    add("IFD0 at FF FF FF FF", Payload(true).U32(0xFFFFFFFF).U16(1).Entry(kTag, kShort, 1, 6), 0);
    add("IFD0 at FF FF FF FE", Payload(true).U32(0xFFFFFFFE).U16(1).Entry(kTag, kShort, 1, 6), 0);
    add("IFD0 inside the header", Payload(true).U32(2).U16(1).Entry(kTag, kShort, 1, 6), 0);
    add("values past the segment", Payload(true).U32(8).U16(1).Entry(kTag, kShort, 3, 4000).U32(0),
        0);
    add("values at FF FF FF FF",
        Payload(true).U32(8).U16(1).Entry(kTag, kLong, 2, 0xFFFFFFFF).U32(0), 0);
    // The size of all the values, count times two, does not fit in 32 bits, yet the first one lies
    // inside the segment at 26 and is the one expected.
    add("a count of FF FF FF FF",
        Payload(true).U32(8).U16(1).Entry(kTag, kShort, 0xFFFFFFFF, 26).U32(0).U16(4), 4);
    // Of the entry's 12 bytes 7 are left, so it ends inside its count.
    add("a truncated entry", Payload(true).U32(8).U16(1).Entry(kTag, kShort, 1, 6).Cut(5), 0);
    add("more entries than the segment holds",
        Payload(true).U32(8).U16(0xFFFF).Entry(0x010F, 2, 4, 0).U32(0), 0);
    add("no byte order", Payload(true).Cut(4).Text("XX").U16(0x2A).U32(8), 0);
    add("a wrong magic number",
        Payload(true).Cut(2).U16(0x2B).U32(8).U16(1).Entry(kTag, kShort, 1, 6).U32(0), 0);
    add("cut inside the header", Payload(true).Cut(1), 0);
    return cases;
}

TEST(ExifOrientation, ReadsTheTagOfIfd0AsTheStandardSaysAndNothingElse) {
    for (const ExifCase& c : Cases()) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(c.payload.Orientation(), c.orientation);
    }
}

TEST(ExifOrientation, NeedsTheExifSignature) {
    const unsigned char xmp[] = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
    EXPECT_EQ(ExifOrientation(xmp, sizeof xmp), 0);
    EXPECT_EQ(ExifOrientation(xmp, 0), 0);
}

}  // namespace
