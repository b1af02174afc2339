// Thumbnail benchmark: the program's own thumbnail path against a full-size decode followed by
// a scale, and against djpeg's 1/8 decode, over the same files. bench/thumbnails drives it.
//
//   thumbnail_bench generate DIR [PHOTOS [SMALL]]   6000x4000 JPEGs and small BMP/GIF/ICO files
//   thumbnail_bench bitmaps DIR [COUNT]             6000x4000 BMPs of 24 bits, for the viewer
//   thumbnail_bench link SRC DST COUNT              DST holds COUNT hard links cycling over SRC
//   thumbnail_bench copy SRC DST COUNT              the same as copies, each a file of its own
//   thumbnail_bench measure MODE DIR [REPEAT]       MODE: program, baseline or djpeg; or run:
//                                                   one whole build run over DIR
//   thumbnail_bench compare DIR [REPEAT]            the three modes, each in a process of its own
//   thumbnail_bench lying DIR [REPEAT]              build runs over 20 BMPs of 100 bytes whose
//                                                   headers claim 11000 x 11000, and over 20
//                                                   small honest BMPs of about that size

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "gif_writer.h"
#include "main/frm_main.h"
#include "thumbs/build_run.h"
#include "thumbs/draw_thumbnail.h"
#include "toolkit/host/drives.h"
// Built against an older version too (bench/speed's BASELINE), which may not have it.
#if __has_include("toolkit/host/memory.h")
#include "toolkit/host/memory.h"
#define ORVINDEL_BENCH_MEMORY_SETTINGS 1
#endif
#include "toolkit/window/application.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 70;  // the canvas's inner side
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

using Clock = std::chrono::steady_clock;

double PeakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The resident size now, from the kernel's own line for it.
double ResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %lf", &kb) == 1) break;
    }
    std::fclose(status);
    return kb / 1024.0;
}

bool IsJpeg(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext == ".jpg" || ext == ".jpeg";
}

std::vector<fs::path> PictureFiles(const fs::path& dir) {
    static const char* const kExtensions[] = {".bmp", ".gif", ".jpeg", ".jpg", ".ico", ".cur"};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (std::find(std::begin(kExtensions), std::end(kExtensions), ext) !=
            std::end(kExtensions)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// --- generating -----------------------------------------------------------------------------

// Smooth colour fields, hard-edged patches and sensor-like noise: about as costly to decode
// as a camera's JPEG of the same size (7 MB at quality 90).
QImage PhotoLike(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::vector<int> colR(width), colG(width), rowR(height), rowB(height);
    for (int x = 0; x < width; ++x) {
        const double f = static_cast<double>(x) / width;
        colR[x] = static_cast<int>(60 * std::sin(6 * f + seed));
        colG[x] = static_cast<int>(80 * std::sin(9 * f * f + 1));
    }
    for (int y = 0; y < height; ++y) {
        const double f = static_cast<double>(y) / height;
        rowR[y] = static_cast<int>(50 * std::cos(4 * f + seed));
        rowB[y] = static_cast<int>(90 * std::cos(5 * f + 2));
    }
    std::uint32_t state = 2463534242u ^ (seed * 7919u);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = static_cast<int>(state % 25) - 12;
            int r = 128 + colR[x] + rowR[y] + noise;
            const int g = 128 + colG[x] + rowB[y] / 3 + noise;
            const int b = 100 + rowB[y] + colR[x] / 2 + noise;
            if (((x / 240) + (y / 160) + static_cast<int>(seed)) % 7 == 0) r = 255 - r;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

void WriteFile(const fs::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

int Generate(const fs::path& dir, int photos, int small) {
    fs::create_directories(dir);
    std::vector<std::thread> workers;
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = static_cast<int>(t); i < photos; i += static_cast<int>(threads)) {
                const bool portrait = i % 5 == 4;  // some stand upright
                const QImage image = PhotoLike(portrait ? kPhotoHeight : kPhotoWidth,
                                               portrait ? kPhotoWidth : kPhotoHeight, i + 1);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "jpeg", 90);
                char name[32];
                std::snprintf(name, sizeof name, "photo%03d.jpg", i + 1);
                WriteFile(dir / name, bytes);
            }
        });
    }
    for (auto& worker : workers) worker.join();

    const QSize sizes[] = {{16, 16}, {32, 32}, {48, 48}, {96, 64}, {160, 120}, {320, 240}};
    for (int i = 0; i < small; ++i) {
        const QSize size = sizes[i % std::size(sizes)];
        const QImage image = PhotoLike(size.width(), size.height(), 100 + i);
        char name[32];
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        switch (i % 3) {
            case 0:
                image.save(&buffer, "bmp");
                std::snprintf(name, sizeof name, "small%03d.bmp", i + 1);
                break;
            case 1:
                bytes = benchgif::EncodeGif(image);
                std::snprintf(name, sizeof name, "small%03d.gif", i + 1);
                break;
            default:
                image.scaled(std::min(size.width(), 64), std::min(size.height(), 64))
                    .convertToFormat(QImage::Format_ARGB32)
                    .save(&buffer, "ico");
                std::snprintf(name, sizeof name, "small%03d.ico", i + 1);
                break;
        }
        WriteFile(dir / name, bytes);
    }
    std::printf("generated %d photos (%dx%d) and %d small files in %s\n", photos, kPhotoWidth,
                kPhotoHeight, small, dir.c_str());
    return 0;
}

// Pictures larger than the viewer's screen, uncompressed: what the viewer reads of them.
int Bitmaps(const fs::path& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        const QImage image =
            PhotoLike(kPhotoWidth, kPhotoHeight, 300 + i).convertToFormat(QImage::Format_RGB888);
        char name[32];
        std::snprintf(name, sizeof name, "bitmap%03d.bmp", i + 1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "bmp");
        WriteFile(dir / name, bytes);
    }
    return 0;
}

// Hard links share one identity, and so one kept thumbnail: copies are files of their own.
int Link(const fs::path& src, const fs::path& dst, int count, bool copies) {
    const auto files = PictureFiles(src);
    if (files.empty()) {
        std::fprintf(stderr, "no pictures in %s\n", src.c_str());
        return 1;
    }
    fs::remove_all(dst);
    fs::create_directories(dst);
    for (int i = 0; i < count; ++i) {
        const fs::path& from = files[i % files.size()];
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%04d-", i);
        const fs::path to = dst / (prefix + from.filename().string());
        std::error_code error;
        if (!copies) fs::create_hard_link(from, to, error);
        if (copies || error) fs::copy_file(from, to);
    }
    return 0;
}

// --- measuring ------------------------------------------------------------------------------

// The placement rule of the thumbnail canvas: the longer side fills it, centred along the other.
QRect Placement(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (width > height) {
        const int dh = static_cast<int>(std::floor(static_cast<double>(height) / width * kSide));
        return {0, (kSide - dh) / 2, kSide, dh};
    }
    const int dw = static_cast<int>(std::floor(static_cast<double>(width) / height * kSide));
    return {(kSide - dw) / 2, 0, dw, kSide};
}

// One thumbnail built by the program's own code: DrawThumbnail from the file into the main
// window's canvas, the canvas's image appended to ImageList1, as each step of a build run does.
class ProgramPath {
  public:
    ProgramPath() { program_.Start(); }

    bool Build(const fs::path& path) {
        main_window::frmMain& main = program_.Main();
        thumbs::DrawThumbnail(main.Picture3, main.Picture2, ProgramForm(path));
        main.ImageList1.ListImages.Add(main.Picture3.Image());
        return true;
    }

    // The folder entered in the folder list, as a user picks it.
    void Enter(const fs::path& dir) { program_.Main().Dir.SetPath(ProgramForm(dir)); }

    // The whole build run over a folder, with its progress bar and pump: milliseconds a file.
    // The run state stays from one run to the next, as in the program.
    double Run(const fs::path& dir) {
        main_window::frmMain& main = program_.Main();
        if (main.File.Path() != ProgramForm(dir)) Enter(dir);
        const auto start = Clock::now();
        thumbs::MakeThumbnails(program_.windows(), state_);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return main.File.ListCount() ? ms / main.File.ListCount() : 0;
    }

  private:
    static std::string ProgramForm(const fs::path& path) {
        return toolkit::Drives().ToWindows(fs::absolute(path)).value_or("");
    }
    app::Program program_;
    thumbs::RunState state_;
};

// The naive way: decode whole, scale the whole picture down, draw it.
class BaselinePath {
  public:
    BaselinePath() : canvas_(kSide, kSide, QImage::Format_RGB32) {}

    bool Build(const fs::path& path) {
        canvas_.fill(QColor(0xF0, 0xF0, 0xF0));
        QImageReader reader(QString::fromStdString(path.string()));
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            const QRect place = Placement(image.width(), image.height());
            QPainter painter(&canvas_);
            painter.drawImage(place.topLeft(), image.scaled(place.size(), Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation));
        }
        images_.push_back(canvas_.copy());
        return !image.isNull();
    }

  private:
    QImage canvas_;
    std::vector<QImage> images_;
};

// djpeg's reduced decode, one process a file as a user's shell would run it. Returns the
// child's peak memory in megabytes, or a negative value when it failed.
double RunDjpeg(const fs::path& path) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("djpeg", "djpeg", "-scale", "1/8", "-outfile", "/dev/null", path.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Measure(const std::string& mode, const fs::path& dir, int repeat) {
    toolkit::InstallDriveTable(toolkit::DriveTable::FromHost());
    QImageReader::setAllocationLimit(512);  // as the program allows, for the baseline too
    const auto files = PictureFiles(dir);
    std::unique_ptr<ProgramPath> program;
    BaselinePath baseline;
    double childPeak = 0;
    std::function<bool(const fs::path&)> build;
    if (mode == "run") {
        // REPEAT 2 or more: 表示 pressed again at once, the second run timed on its own.
        program = std::make_unique<ProgramPath>();
        program->Enter(dir);
        toolkit::DoEvents();
        const double before = ResidentMegabytes();
        std::printf("run\t%.4f\n", program->Run(dir));
        std::printf("peak\t%.1f\n", PeakMegabytes(RUSAGE_SELF));
        std::printf("before\t%.1f\n", before);
        std::printf("after\t%.1f\n", ResidentMegabytes());
        for (int r = 1; r < repeat; ++r) std::printf("second\t%.4f\n", program->Run(dir));
        return 0;
    }
    if (mode == "program") {
        program = std::make_unique<ProgramPath>();
        build = [&](const fs::path& p) { return program->Build(p); };
    } else if (mode == "baseline") {
        build = [&](const fs::path& p) { return baseline.Build(p); };
    } else if (mode == "djpeg") {
        build = [&](const fs::path& p) {
            if (!IsJpeg(p)) return false;
            const double peak = RunDjpeg(p);
            childPeak = std::max(childPeak, peak);
            return peak >= 0;
        };
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    for (const auto& file : files) {
        double best = 1e300;
        bool ok = false;
        for (int r = 0; r < repeat; ++r) {
            const auto start = Clock::now();
            ok = build(file);
            best = std::min(
                best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (ok) std::printf("file\t%s\t%.2f\n", file.filename().c_str(), best);
    }
    std::printf("peak\t%.1f\n", mode == "djpeg" ? childPeak : PeakMegabytes(RUSAGE_SELF));
    return 0;
}

// --- comparing ------------------------------------------------------------------------------

struct Run {
    std::map<std::string, double> ms;  // by file name
    double runMs = 0;                  // a whole build run, a file
    double peak = 0;
};

Run RunChild(const QString& self, const QString& mode, const fs::path& dir, int repeat) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self,
                {"measure", mode, QString::fromStdString(dir.string()), QString::number(repeat)});
    child.waitForFinished(-1);
    Run run;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const auto fields = line.split('\t');
        if (fields.size() == 3 && fields[0] == "file") {
            run.ms[fields[1].toStdString()] = fields[2].toDouble();
        } else if (fields.size() == 2 && fields[0] == "run") {
            run.runMs = fields[1].toDouble();
        } else if (fields.size() == 2 && fields[0] == "peak") {
            run.peak = fields[1].toDouble();
        }
    }
    return run;
}

double Mean(const Run& run, const std::vector<std::string>& names) {
    double sum = 0;
    int n = 0;
    for (const auto& name : names) {
        if (auto it = run.ms.find(name); it != run.ms.end()) {
            sum += it->second;
            ++n;
        }
    }
    return n ? sum / n : 0;
}

int Compare(const QString& self, const fs::path& dir, int repeat) {
    const Run program = RunChild(self, "program", dir, repeat);
    const Run baseline = RunChild(self, "baseline", dir, repeat);
    const Run djpeg = RunChild(self, "djpeg", dir, repeat);
    const Run whole = RunChild(self, "run", dir, 1);

    std::vector<std::string> photos, small;
    std::printf("%-28s %10s %10s %10s   (ms a file, best of %d)\n", "file", "program", "baseline",
                "djpeg 1/8", repeat);
    for (const auto& file : PictureFiles(dir)) {
        const std::string name = file.filename().string();
        (IsJpeg(file) ? photos : small).push_back(name);
        auto cell = [&name](const Run& run) {
            const auto it = run.ms.find(name);
            char text[32] = "-";
            if (it != run.ms.end()) std::snprintf(text, sizeof text, "%.2f", it->second);
            return std::string(text);
        };
        std::printf("%-28s %10s %10s %10s\n", name.c_str(), cell(program).c_str(),
                    cell(baseline).c_str(), cell(djpeg).c_str());
    }
    const double p = Mean(program, photos), b = Mean(baseline, photos), d = Mean(djpeg, photos);
    std::printf("\n%-28s %10s %10s %10s\n", "mean", "program", "baseline", "djpeg 1/8");
    std::printf("%-28s %10.2f %10.2f %10.2f\n",
                ("JPEG photos (" + std::to_string(photos.size()) + ")").c_str(), p, b, d);
    std::printf("%-28s %10.2f %10.2f %10s\n",
                ("small files (" + std::to_string(small.size()) + ")").c_str(),
                Mean(program, small), Mean(baseline, small), "-");
    std::printf("%-28s %10.1f %10.1f %10.1f\n", "peak memory, MB", program.peak, baseline.peak,
                djpeg.peak);
    std::printf("%-28s %10.2f   (MakeThumbnails over the folder: progress bar and pump too)\n",
                "whole build run, a file", whole.runMs);
    if (p > 0 && d > 0) {
        std::printf(
            "\nphotos: program %.2fx faster than baseline (aim >= 2), %.2fx djpeg's time"
            " (aim <= 1.2)\n",
            b / p, p / d);
    }
    return 0;
}

// A BMP of exactly 100 bytes whose header claims 11000 x 11000 at 8 bits a pixel.
QByteArray LyingBmp(int seed) {
    QByteArray bytes(100, '\0');
    auto u32 = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    u32(2, 100);
    u32(10, 14 + 40 + 8);  // the pixels after a table of two colours
    u32(14, 40);
    u32(18, 11000);
    u32(22, 11000);
    bytes[26] = 1;
    bytes[28] = 8;
    u32(46, 2);
    for (int i = 62; i < 100; ++i) bytes[i] = static_cast<char>(seed + i);
    return bytes;
}

int Lying(const QString& self, const fs::path& dir, int repeat) {
    const fs::path lying = dir / "lying";
    const fs::path honest = dir / "honest";
    fs::create_directories(lying);
    fs::create_directories(honest);
    for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "lie%02d.bmp", i + 1);
        WriteFile(lying / name, LyingBmp(i));
        // 5 x 3 at 24 bits: 54 + 3 rows of 16 bytes, 102 bytes.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PhotoLike(5, 3, 200 + i).convertToFormat(QImage::Format_RGB888).save(&buffer, "bmp");
        std::snprintf(name, sizeof name, "small%02d.bmp", i + 1);
        WriteFile(honest / name, bytes);
    }
    double lyingMs = 1e300;
    double honestMs = 1e300;
    for (int r = 0; r < repeat; ++r) {
        lyingMs = std::min(lyingMs, RunChild(self, "run", lying, 1).runMs);
        honestMs = std::min(honestMs, RunChild(self, "run", honest, 1).runMs);
    }
    std::printf("build run, ms a file (best of %d): lying %.3f, honest %.3f, ratio %.2f\n", repeat,
                lyingMs, honestMs, honestMs > 0 ? lyingMs / honestMs : 0.0);
    return 0;
}

}  // namespace

int BenchMain(int argc, char** argv) {
    // No display: thumbnails are built off screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's warnings (no raise(), no runtime folder) would break the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    toolkit::Application application(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto number = [&args](size_t i, int fallback) {
        return i < args.size() ? std::atoi(args[i].c_str()) : fallback;
    };
    if (args.size() >= 2 && args[0] == "generate") {
        return Generate(args[1], number(2, 20), number(3, 30));
    }
    if (args.size() >= 2 && args[0] == "bitmaps") return Bitmaps(args[1], number(2, 3));
    if (args.size() >= 4 && (args[0] == "link" || args[0] == "copy")) {
        return Link(args[1], args[2], number(3, 500), args[0] == "copy");
    }
    if (args.size() >= 3 && args[0] == "measure") {
        return Measure(args[1], args[2], std::max(1, number(3, 3)));
    }
    if (args.size() >= 2 && args[0] == "lying") {
        return Lying(QCoreApplication::applicationFilePath(), args[1], std::max(1, number(2, 5)));
    }
    if (args.size() >= 2 && args[0] == "compare") {
        return Compare(QCoreApplication::applicationFilePath(), args[1], std::max(1, number(2, 3)));
    }
    std::fprintf(stderr,
                 "usage: thumbnail_bench generate DIR [PHOTOS [SMALL]] | bitmaps DIR [COUNT] |\n"
                 "       link|copy SRC DST COUNT |\n"
                 "       measure program|baseline|djpeg|run DIR [REPEAT] | compare DIR [REPEAT]\n");
    return 2;
}

int main(int argc, char** argv) {
    // As the program's main() does, before Qt starts a thread.
#ifdef ORVINDEL_BENCH_MEMORY_SETTINGS
    toolkit::UseOneArena();
#endif
    try {
        return BenchMain(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
