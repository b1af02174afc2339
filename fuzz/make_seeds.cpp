// Writes the seed corpora: small, well-formed files of each kind the targets read, one for each
// layout the readers take a separate path for. Usage: fuzz_make_seeds FOLDER; makes
// FOLDER/pictures and FOLDER/bookmarks.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bench/gif_writer.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& path, const QByteArray& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

void Word(QByteArray& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Long(QByteArray& out, long v) {
    Word(out, static_cast<int>(v & 0xFFFF));
    Word(out, static_cast<int>((v >> 16) & 0xFFFF));
}

// A picture with some of everything: colour bands, a diagonal, a see-through corner.
QImage Sample(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i) {
        painter.fillRect(i * width / 4, 0, width / 4, height / 2,
                         QColor::fromHsv(i * 80, 255, 220));
    }
    painter.setPen(Qt::black);
    painter.drawLine(0, height - 1, width - 1, 0);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, height - height / 4, width / 4, height / 4, Qt::transparent);
    return image;
}

QByteArray Encode(const QImage& image, const char* format, int quality = -1,
                  bool progressive = false, bool optimized = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.setOptimizedWrite(optimized);
    writer.write(image);
    return bytes;
}

// --- BMP -------------------------------------------------------------------------------------

enum Compression { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct Dib {
    int width = 0;
    int height = 0;  // negative: rows top-down
    int bits = 8;
    Compression compression = kRgb;
    std::vector<QRgb> palette;
    std::vector<quint32> masks;  // red, green, blue (and alpha) for kBitFields
    QByteArray pixels;           // rows as stored, padded to four bytes, or the RLE stream
    int headerSize = 40;         // 12 (OS/2 core), 40, or 124 (version 5)
};

QByteArray InfoHeader(const Dib& dib) {
    QByteArray out;
    Long(out, dib.headerSize);
    if (dib.headerSize == 12) {
        Word(out, dib.width);
        Word(out, dib.height);
        Word(out, 1);
        Word(out, dib.bits);
        return out;
    }
    Long(out, dib.width);
    Long(out, dib.height);
    Word(out, 1);
    Word(out, dib.bits);
    Long(out, dib.compression);
    Long(out, dib.pixels.size());
    Long(out, 2835);  // 72 dots an inch
    Long(out, 2835);
    Long(out, static_cast<long>(dib.palette.size()));
    Long(out, 0);
    if (dib.headerSize == 124) {
        for (int i = 0; i < 4; ++i)
            Long(out, i < static_cast<int>(dib.masks.size()) ? dib.masks[i] : 0);
        out += QByteArray("BGRs", 4);            // sRGB
        out += QByteArray(124 - out.size(), 0);  // end points, gamma, intent, profile
    }
    return out;
}

QByteArray Palette(const Dib& dib) {
    QByteArray out;
    for (const QRgb c : dib.palette) {
        out += static_cast<char>(qBlue(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qRed(c));
        if (dib.headerSize != 12) out += '\0';
    }
    return out;
}

QByteArray BmpFile(const Dib& dib) {
    QByteArray body = InfoHeader(dib);
    if (dib.compression == kBitFields && dib.headerSize == 40) {
        for (const quint32 mask : dib.masks) Long(body, mask);
    }
    body += Palette(dib);
    QByteArray out("BM");
    Long(out, 14 + body.size() + dib.pixels.size());
    Long(out, 0);
    Long(out, 14 + body.size());
    return out + body + dib.pixels;
}

std::vector<QRgb> Greys(int count) {
    std::vector<QRgb> palette;
    for (int i = 0; i < count; ++i) {
        const int v = count > 1 ? i * 255 / (count - 1) : 0;
        palette.push_back(qRgb(v, 255 - v, (v * 3) & 0xFF));
    }
    return palette;
}

// Rows of `bits`-bit palette indexes, index = (x + y) mod colours.
QByteArray IndexedRows(int width, int height, int bits, int colours) {
    QByteArray out;
    const int stride = ((width * bits + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        QByteArray row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const int index = (x + y) % colours;
            const int bit = x * bits;
            row[bit / 8] = static_cast<char>(row[bit / 8] | (index << (8 - bits - bit % 8)));
        }
        out += row;
    }
    return out;
}

QByteArray DirectRows(int width, int height, int bits) {
    QByteArray out;
    const int bytes = bits / 8;
    const int stride = ((width * bits + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        QByteArray row(stride, 0);
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bytes; ++b)
                row[x * bytes + b] = static_cast<char>((x * 40 + y * 7 + b * 90) & 0xFF);
        }
        out += row;
    }
    return out;
}

// An 8-bit RLE stream that writes every pixel: a run and a literal a row, each row ended.
// Rows ended early and delta jumps leave pixels unwritten; the fuzzer finds those.
QByteArray Rle8(int width, int height) {
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        out += static_cast<char>(width - 3);
        out += static_cast<char>(y % 4);
        out += QByteArray("\x00\x03\x01\x02\x03\x00", 6);  // literal of three, padded
        out += QByteArray("\x00\x00", 2);
    }
    out += QByteArray("\x00\x01", 2);
    return out;
}

// The same in 4 bits: a run alternates two indexes, a literal packs two a byte.
QByteArray Rle4(int width, int height) {
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        out += static_cast<char>(width - 5);
        out += static_cast<char>(0x12 + y);
        out += QByteArray("\x00\x05\x34\x56\x70\x00", 6);  // literal of five, padded
        out += QByteArray("\x00\x00", 2);
    }
    out += QByteArray("\x00\x01", 2);
    return out;
}

void WriteBmps(const fs::path& folder) {
    const int w = 13;
    const int h = 7;
    for (const int bits : {1, 4, 8}) {
        const int full = 1 << bits;
        // A full table, and one with fewer colours than the depth could index.
        for (const int colours : {full, bits == 1 ? 1 : full / 4 + 1}) {
            Dib dib{w, h, bits, kRgb, Greys(colours), {}, IndexedRows(w, h, bits, colours)};
            Put(folder /
                    ("bmp_" + std::to_string(bits) + "bit_" + std::to_string(colours) + ".bmp"),
                BmpFile(dib));
        }
    }
    Dib topDown{w, -h, 8, kRgb, Greys(16), {}, IndexedRows(w, h, 8, 16)};
    Put(folder / "bmp_8bit_top_down.bmp", BmpFile(topDown));
    Dib core{w, h, 8, kRgb, Greys(256), {}, IndexedRows(w, h, 8, 256), 12};
    Put(folder / "bmp_os2_core.bmp", BmpFile(core));
    Put(folder / "bmp_rle8.bmp", BmpFile({16, 6, 8, kRle8, Greys(4), {}, Rle8(16, 6)}));
    Put(folder / "bmp_rle4.bmp", BmpFile({16, 6, 4, kRle4, Greys(16), {}, Rle4(16, 6)}));
    Put(folder / "bmp_24bit.bmp", BmpFile({w, h, 24, kRgb, {}, {}, DirectRows(w, h, 24)}));
    Put(folder / "bmp_32bit.bmp", BmpFile({w, h, 32, kRgb, {}, {}, DirectRows(w, h, 32)}));
    Put(folder / "bmp_16bit_555.bmp", BmpFile({w, h, 16, kRgb, {}, {}, DirectRows(w, h, 16)}));
    Put(folder / "bmp_16bit_565.bmp",
        BmpFile({w, h, 16, kBitFields, {}, {0xF800, 0x07E0, 0x001F}, DirectRows(w, h, 16)}));
    Put(folder / "bmp_v5_alpha.bmp", BmpFile({w,
                                              h,
                                              32,
                                              kBitFields,
                                              {},
                                              {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                              DirectRows(w, h, 32),
                                              124}));
    Put(folder / "bmp_qt.bmp", Encode(Sample(40, 30).convertToFormat(QImage::Format_RGB32), "bmp"));
}

// --- icons and cursors ----------------------------------------------------------------------

struct IconImage {
    int width;
    int height;
    QByteArray data;  // a DIB with doubled height and its AND mask, or a PNG
    int bits = 32;
    int hotspotX = 0;
    int hotspotY = 0;
};

// A DIB for an icon directory: no file header, the height counting the AND mask too.
IconImage IconDib(int size, int bits) {
    const int colours = bits <= 8 ? 1 << bits : 0;
    Dib dib{size,
            2 * size,
            bits,
            kRgb,
            Greys(colours),
            {},
            bits <= 8 ? IndexedRows(size, size, bits, colours) : DirectRows(size, size, bits)};
    QByteArray data = InfoHeader(dib) + Palette(dib) + dib.pixels;
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
        QByteArray row(maskStride, 0);
        row[0] = y % 2 ? '\xF0' : '\0';  // a few see-through pixels
        data += row;
    }
    return {size, size, data, bits};
}

// type 1 is an icon, 2 a cursor (whose directory holds hotspots where an icon's holds planes
// and depth).
QByteArray IconFile(int type, const std::vector<IconImage>& images) {
    QByteArray out;
    Word(out, 0);
    Word(out, type);
    Word(out, static_cast<int>(images.size()));
    long offset = 6 + 16 * static_cast<long>(images.size());
    for (const IconImage& image : images) {
        out += static_cast<char>(image.width & 0xFF);  // 0 stands for 256
        out += static_cast<char>(image.height & 0xFF);
        out += '\0';
        out += '\0';
        Word(out, type == 2 ? image.hotspotX : 1);
        Word(out, type == 2 ? image.hotspotY : image.bits);
        Long(out, image.data.size());
        Long(out, offset);
        offset += image.data.size();
    }
    for (const IconImage& image : images) out += image.data;
    return out;
}

void WriteIcons(const fs::path& folder) {
    Put(folder / "ico_1bit.ico", IconFile(1, {IconDib(16, 1)}));
    Put(folder / "ico_4bit.ico", IconFile(1, {IconDib(16, 4)}));
    Put(folder / "ico_8bit_and_32bit.ico", IconFile(1, {IconDib(16, 8), IconDib(32, 32)}));
    Put(folder / "ico_png.ico", IconFile(1, {{24, 24, Encode(Sample(24, 24), "png")}}));
    Put(folder / "ico_qt.ico", Encode(Sample(32, 32), "ico"));
    IconImage pointer = IconDib(32, 4);
    pointer.hotspotX = 3;
    pointer.hotspotY = 5;
    Put(folder / "cur_4bit.cur", IconFile(2, {pointer}));
}

// --- GIF and JPEG ---------------------------------------------------------------------------

void WriteGifs(const fs::path& folder) {
    Put(folder / "gif_opaque.gif",
        benchgif::EncodeGif(Sample(20, 12).convertToFormat(QImage::Format_RGB32)));
    Put(folder / "gif_transparent.gif", benchgif::EncodeGif(Sample(9, 17), 0));
}

// An EXIF block, little-endian, holding one tag: the orientation, 6 (turn right to stand up).
const QByteArray kExifTurned(
    "\xFF\xE1\x00\x22"
    "Exif\0\0"
    "II\x2A\0\x08\0\0\0"
    "\x01\0"
    "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
    "\0\0\0\0",
    36);

void WriteJpegs(const fs::path& folder) {
    const QImage photo = Sample(160, 96).convertToFormat(QImage::Format_RGB32);
    Put(folder / "jpeg_baseline.jpg", Encode(photo, "jpeg", 75));
    Put(folder / "jpeg_small.jpg",
        Encode(Sample(8, 8).convertToFormat(QImage::Format_RGB32), "jpeg", 50));
    Put(folder / "jpeg_progressive.jpg", Encode(photo, "jpeg", 60, true));
    Put(folder / "jpeg_optimized.jpg", Encode(photo, "jpeg", 30, false, true));
    Put(folder / "jpeg_grey.jpg",
        Encode(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg", 60));
    Put(folder / "jpeg_progressive_grey.jpg",
        Encode(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg", 60, true));
    const QByteArray plain =
        Encode(Sample(30, 20).convertToFormat(QImage::Format_RGB32), "jpeg", 60);
    Put(folder / "jpeg_exif_turned.jpg", plain.left(2) + kExifTurned + plain.mid(2));
}

// A progressive photo of more than one 64 KiB read, with an APP1 after its first scan whose
// length bytes are the first of the second read.
QByteArray App1AcrossTheFirstRead() {
    QImage photo(480, 360, QImage::Format_RGB32);
    unsigned noise = 1;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 7);
            photo.setPixel(x, y, qRgb((x * 255 / 480 + n) & 255, (y * 255 / 360 + n) & 255, n * 4));
        }
    }
    QByteArray jpeg = Encode(photo, "jpeg", 85, true);
    const qsizetype second = jpeg.indexOf("\xFF\xDA", jpeg.indexOf("\xFF\xDA") + 2);
    const qsizetype app1 = 64 * 1024 - 2;
    const qsizetype padding = app1 - second - 4;
    if (second < 0 || padding < 0) return jpeg;
    QByteArray comment("\xFF\xFE", 2);
    comment += static_cast<char>((padding + 2) >> 8);
    comment += static_cast<char>((padding + 2) & 0xFF);
    comment += QByteArray(padding, 'c');
    return jpeg.left(second) + comment + kExifTurned + jpeg.mid(second);
}

// The JPEGs to stop, each at a read and at a progress report, whole and reduced: the first
// byte chooses which, the next two where.
void WriteStops(const fs::path& folder, const fs::path& pictures) {
    std::vector<std::pair<std::string, QByteArray>> jpegs;
    for (const char* name : {"jpeg_baseline.jpg", "jpeg_progressive.jpg", "jpeg_grey.jpg"}) {
        std::ifstream in(pictures / name, std::ios::binary);
        jpegs.emplace_back(
            name, QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {})));
    }
    jpegs.emplace_back("jpeg_app1_across_the_first_read.jpg", App1AcrossTheFirstRead());
    for (const auto& [name, bytes] : jpegs) {
        for (const int mode : {0, 1, 2, 3}) {
            for (const int at : {1, 3}) {
                QByteArray head(3, 0);
                head[0] = static_cast<char>(mode);
                head[2] = static_cast<char>(at);
                Put(folder / (std::to_string(mode) + "_" + std::to_string(at + 1) + "_" + name),
                    head + bytes);
            }
        }
    }
}

// --- add.dat --------------------------------------------------------------------------------

void WriteBookmarks(const fs::path& folder) {
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"empty.dat", QByteArray()},
        // C:\Photos and D:\画像
        {"two_lines.dat", QByteArray("C:\\Photos\r\nD:\\\x89\xE6\x91\x9C\r\n")},
        {"no_last_line_end.dat", QByteArray("C:\\a,b\r\nD:\\")},
        {"mixed_line_ends.dat", QByteArray("C:\\one\rC:\\two\nC:\\three\r\n\r\nC:\\four")},
        {"case_variants.dat",
         QByteArray("C:\\Photos\r\nc:\\PHOTOS\r\nC:\\\x82\x60\r\nC:\\\x82\x81\r\n")},
        // half-width katakana, NEC's circled digit, IBM's extension, a trail byte of 0x5C
        {"code_page_corners.dat",
         QByteArray("C:\\\xB1\xB2\r\nC:\\\x87\x40\r\nC:\\\xFA\x40\r\nC:\\\x95\x5C\r\n")},
        // a lead byte whose trail is missing, and one with a trail outside the table
        {"foreign_lines.dat", QByteArray("C:\\ok\r\nC:\\\x81\r\nC:\\\x81\x20x\r\nC:\\\x81\r\n")},
    };
    for (const auto& [name, bytes] : files) Put(folder / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    fs::create_directories(root / "pictures");
    fs::create_directories(root / "bookmarks");
    fs::create_directories(root / "stops");
    WriteBmps(root / "pictures");
    WriteIcons(root / "pictures");
    WriteGifs(root / "pictures");
    WriteJpegs(root / "pictures");
    WriteStops(root / "stops", root / "pictures");
    WriteBookmarks(root / "bookmarks");
    return 0;
}
