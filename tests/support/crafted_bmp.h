#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A BMP file exactly as asked, however wrong: `bits` per pixel (1, 4 or 8), compression 0 (none),
// 1 (RLE8) or 2 (RLE4), the colour table (0xRRGGBB entries, as many as given, which the header
// also claims) and the pixel data byte for byte, rows bottom up.
inline std::string CraftedBmp(int width, int height, int bits, int compression,
                              const std::vector<std::uint32_t>& table, const std::string& data) {
    std::string file;
    auto u16 = [&file](std::uint32_t v) {
        file += static_cast<char>(v & 0xFF);
        file += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * table.size());
    file += "BM";
    u32(offset + static_cast<std::uint32_t>(data.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(height));
    u16(1);
    u16(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(compression));
    u32(static_cast<std::uint32_t>(data.size()));
    u32(2835);
    u32(2835);
    u32(static_cast<std::uint32_t>(table.size()));
    u32(0);
    for (const std::uint32_t rgb : table) {
        file += static_cast<char>(rgb & 0xFF);
        file += static_cast<char>((rgb >> 8) & 0xFF);
        file += static_cast<char>((rgb >> 16) & 0xFF);
        file += '\0';
    }
    return file + data;
}

// Sixteen colours, none of them black and the last one unlike the rest.
inline std::vector<std::uint32_t> SixteenColours() {
    std::vector<std::uint32_t> table;
    for (std::uint32_t i = 0; i < 15; ++i) table.push_back(0x102030 + i * 0x0A0000);
    table.push_back(0x33CC99);
    return table;
}

}  // namespace testsupport
