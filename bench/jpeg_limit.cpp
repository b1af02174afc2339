// The decode limit of a thumbnail run: libjpeg-turbo's own decode at 1/8, every scan of every
// file, from memory. bench/table drives it.
//
//   jpeg_limit DIR [THREADS]
//
// Reads each distinct JPEG of DIR (hard links once) into memory, then decodes every entry of
// DIR at scale 1/8, all its rows, on THREADS threads (default 1) taking the entries in turn.
// Prints the milliseconds a file ("run") and the process's peak memory in MB ("peak").

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// After the C headers it needs, which it does not include itself.
#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->back, 1); }

// One decode at 1/8 into rows of four bytes a pixel, as a thumbnail run asks for it.
bool Decode(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& row) {
    jpeg_decompress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = Fail;
    if (setjmp(failure.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.num_components == 3) {
        info.out_color_space = JCS_EXT_BGRX;
    }
    jpeg_start_decompress(&info);
    row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: jpeg_limit DIR [THREADS]\n");
        return 2;
    }
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(argv[1])) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".jpg" || ext == ".jpeg") entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    // Each file's bytes once, however many names it has.
    std::map<std::pair<dev_t, ino_t>, std::vector<unsigned char>> files;
    std::vector<const std::vector<unsigned char>*> work;
    for (const fs::path& path : entries) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) continue;
        auto& bytes = files[{status.st_dev, status.st_ino}];
        if (bytes.empty()) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        work.push_back(&bytes);
    }
    if (work.empty()) {
        std::fprintf(stderr, "no JPEGs in %s\n", argv[1]);
        return 1;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            std::vector<unsigned char> row;
            for (std::size_t i = next++; i < work.size(); i = next++) {
                if (!Decode(*work[i], row)) ++failed;
            }
        });
    }
    for (auto& thread : pool) thread.join();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("run\t%.4f\npeak\t%.1f\nfailed\t%d\n", ms / static_cast<double>(work.size()),
                static_cast<double>(usage.ru_maxrss) / 1024.0, failed.load());
    return 0;
}
