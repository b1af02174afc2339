// Times the 1/8 decode of JPEG files as a thumbnail takes it, and the coefficient memory it holds,
// against the same decode of every scan and against libjpeg-turbo's own 1/8 decode of every scan
// from memory: the limit a build run's decode is measured by.
//
//   jpeg_eighth_bench ROUNDS FILE...
//
// Prints, for each file, the best milliseconds of each path over the rounds (taken in turn, file
// after file, so that a machine whose speed drifts weighs on all alike) and the bytes each holds
// for coefficients; then the sums. The pixels of the two program paths are compared too.

#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/internal/coefficient_pool.h"
#include "picture/internal/decode.h"
#include "picture/internal/jpeg_decode.h"
#include "picture/internal/jpeg_session.h"  // with libjpeg's header, after what it needs

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// libjpeg alone, from memory, at 1/8, every scan.
void Limit(const std::string& bytes, std::vector<JSAMPLE>& row) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    c.out_color_space = c.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    c.scale_num = 1;
    c.scale_denom = 8;
    jpeg_start_decompress(&c);
    row.resize(static_cast<std::size_t>(c.output_width) * 4);
    while (c.output_scanline < c.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&c, rows, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
}

toolkit::detail::Decoded Program(const std::string& path, toolkit::detail::CoefficientPool& pool,
                                 bool everyScan) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    toolkit::detail::DecodeRequest request;
    request.coverSide = 1;
    request.coefficients = &pool;
    toolkit::detail::JpegSteps steps;
    steps.everyScan = everyScan;
    auto decoded = toolkit::detail::DecodeJpeg(fd, request, &steps);
    ::close(fd);
    return decoded;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS FILE...\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const std::vector<std::string> files(argv + 2, argv + argc);
    std::vector<std::string> contents;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t n = files.size();
    std::vector<double> limit(n, 1e18), every(n, 1e18), shortened(n, 1e18);
    std::vector<long long> everyBytes(n), shortBytes(n);
    std::vector<bool> same(n, true);
    toolkit::detail::CoefficientPool pool(1, 1LL << 30);
    std::vector<JSAMPLE> row;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < n; ++i) {
            auto start = Clock::now();
            Limit(contents[i], row);
            limit[i] = std::min(limit[i], Since(start));
            start = Clock::now();
            const auto all = Program(files[i], pool, true);
            every[i] = std::min(every[i], Since(start));
            start = Clock::now();
            const auto fewer = Program(files[i], pool, false);
            shortened[i] = std::min(shortened[i], Since(start));
            everyBytes[i] = all.coefficientBytes;
            shortBytes[i] = fewer.coefficientBytes;
            same[i] = same[i] && all.pixels == fewer.pixels;
        }
    }
    double sums[3] = {};
    long long bytes[2] = {};
    std::printf("%9s %9s %9s %10s %10s %5s  file\n", "limit ms", "every ms", "needed ms",
                "every MB", "needed MB", "same");
    for (std::size_t i = 0; i < n; ++i) {
        std::printf("%9.2f %9.2f %9.2f %10.2f %10.2f %5s  %s\n", limit[i], every[i], shortened[i],
                    static_cast<double>(everyBytes[i]) / 1e6,
                    static_cast<double>(shortBytes[i]) / 1e6, same[i] ? "yes" : "NO",
                    files[i].c_str());
        sums[0] += limit[i];
        sums[1] += every[i];
        sums[2] += shortened[i];
        bytes[0] += everyBytes[i];
        bytes[1] += shortBytes[i];
    }
    std::printf("%9.1f %9.1f %9.1f %10.1f %10.1f        all %zu files\n", sums[0], sums[1], sums[2],
                static_cast<double>(bytes[0]) / 1e6, static_cast<double>(bytes[1]) / 1e6, n);
    std::printf("needed / limit %.3f, needed / every %.3f, coefficient memory %.3f\n",
                sums[2] / sums[0], sums[2] / sums[1],
                static_cast<double>(bytes[1]) / static_cast<double>(bytes[0]));
    return std::all_of(same.begin(), same.end(), [](bool s) { return s; }) ? 0 : 1;
}
