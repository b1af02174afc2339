#pragma once

// What the fuzz targets share. Each target defines libFuzzer's two entry points; the same code
// links either libFuzzer's main (the fuzz build) or replay_main.cpp (every other build), which
// runs each input once.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace app {
class Program;
}
namespace toolkit {
class Picture;
}

namespace fuzzing {

// Qt's application object on the offscreen platform, made once per process.
void StartQt();

// The program's windows, made once and never started: no add.dat is read or written.
app::Program& TheProgram();

// The input as a file in the program's own path form. Each call replaces the previous bytes.
std::string InputFile(const std::uint8_t* data, std::size_t size);
// The same file as an open descriptor, read from its start.
int InputDescriptorOf(const std::uint8_t* data, std::size_t size);

// Reports a broken promise and aborts, which libFuzzer and the replay both count as a crash.
[[noreturn]] void Fail(const std::string& what);

// Qt is not instrumented, so libFuzzer sees none of its readers' paths: the targets tell it what
// came out instead. Each distinct tuple of values counts as new coverage, so inputs that decode
// to a new kind of result (format, depth, palette size, size class, error) stay in the corpus.
void Observe(std::initializer_list<long long> values);

// 0 for 0, else the number of bits the value takes, negative for a negative value: a size class.
int Magnitude(long long value);

// What one step of a target made of the input: a picture, or the failure's text.
void ObservePicture(int step, const toolkit::Picture& picture);
void ObserveFailure(int step, const std::string& what);

// The side of the main window's thumbnail canvas, as the build run passes it.
int CanvasSide();

}  // namespace fuzzing
