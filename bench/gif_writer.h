#pragma once

// Test pictures in the one format Qt reads but cannot write; shared by the benchmark and the
// tests.

#include <QByteArray>
#include <QImage>

namespace benchgif {

// Qt writes no GIF: an 8-bit GIF whose LZW stream holds only literal codes, a clear code
// before the table would widen them. Colour index `transparent` (if >= 0) is see-through.
inline QByteArray EncodeGif(const QImage& picture, int transparent = -1) {
    const QImage image = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QByteArray out("GIF89a");
    auto word = [&out](int v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    word(image.width());
    word(image.height());
    out += QByteArray("\xF7\0\0", 3);  // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        out += static_cast<char>(qRed(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qBlue(c));
    }
    if (transparent >= 0) {
        out += QByteArray("\x21\xF9\x04\x01\0\0", 6);
        out += static_cast<char>(transparent);
        out += '\0';
    }
    out += '\x2C';
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    out += '\0';
    out += '\x08';
    QByteArray data;
    unsigned bits = 0;
    int count = 0;
    auto code = [&](unsigned c) {
        bits |= c << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
    };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear++ == 250) {
                code(256);
                sinceClear = 1;
            }
            code(image.pixelIndex(x, y));
        }
    }
    code(257);
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    out += '\x3B';
    return out;
}

}  // namespace benchgif
