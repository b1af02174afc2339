#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// Decoding on Qt's image type.

#include <QImage>
#include <QRect>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "picture/internal/stretch.h"
#include "picture/internal/view_part.h"
#include "toolkit/host/file_stamp.h"

namespace toolkit::detail {

struct Decoded {
    QImage pixels;
    int naturalWidth = 0;  // upright size, after the EXIF orientation
    int naturalHeight = 0;
    // The part of the natural picture, in natural pixels, that the pixels stand for: the whole
    // picture, the whole picture at a reduced scale, or only the part a view can show.
    QRectF area;
    // The memory the decode held for a JPEG's whole-picture coefficients, as the admit was told
    // of it with the rest: 0 for a file that needs none.
    long long coefficientBytes = 0;
};

// The largest picture that opens, in pixels: a little more than the 100-megapixel photos of
// today's cameras (11648 x 8736 and the like), 512 MiB at four bytes a pixel.
inline constexpr long long kMaxPicturePixels = 1LL << 27;

class CoefficientPool;

struct DecodeRequest {
    // > 0: a JPEG may decode at the smallest reduced scale whose longer side still covers it.
    int coverSide = 0;
    // Not empty: only the part of the picture that a view of this size shows of it, centred,
    // is decoded (with a small margin); the natural size stays the whole picture's.
    QSize view;
    // A buffer to decode into when its size and format fit, in place of a new one.
    QImage reuse;
    // Told the memory the decode is about to take; it may wait, or throw to give up.
    std::function<void(long long bytes)> admit;
    // Not null: a progressive JPEG keeps its coefficients in this pool's memory.
    CoefficientPool* coefficients = nullptr;
    // Set from another thread to give up early; the decoders look at it between small steps.
    const std::atomic<bool>* cancel = nullptr;
    // Not null: set to the stamp of the file once it is open, whether the decode goes on to
    // succeed or not.
    std::optional<FileStamp>* opened = nullptr;
};

// Decodes a BMP, GIF, JPEG, icon or cursor file, the format read from the content, the EXIF
// orientation applied. Only a regular file is read, and opening it never waits (a FIFO or a
// device is no picture). The result is safe to paint: every palette index has a colour and no
// pixel is left unwritten. Throws Error on failure (MediumGone where the medium failed rather
// than the file), and for a picture of more than kMaxPicturePixels.
Decoded DecodeFile(const std::filesystem::path& hostPath, DecodeRequest request);
Decoded DecodeFile(const std::filesystem::path& hostPath, int coverSide = 0);

// The image to decode into: `reuse` when its size and format fit and nothing else shares its
// pixels, else a new one (null when there is no memory for it). `reuse` is empty afterwards.
QImage ReuseOrMake(QImage& reuse, const QSize& size, QImage::Format format);

// Palette images get a colour for every index: entries past the table take its last one (black
// for an empty table), so that painting never looks past it.
void PadColourTable(QImage& image);

// Lets Qt's readers allocate the largest picture that opens, and no more. Qt keeps the limit
// in one static that every reader reads: it is set on the GUI thread before any decode.
void LimitQtImageAllocation();

// What DecodeFile's errors say.
inline constexpr const char* kFileNotFound = "ファイルが見つかりません。";
inline constexpr const char* kNotAPicture = "ファイル形式が正しくありません。";
inline constexpr const char* kOutOfMemory = "メモリが不足しています。";
// With MediumGone, for a medium that is not there any more.
inline constexpr const char* kDeviceNotReady = "デバイスが準備されていません。";

// Thrown through a decode by an admit or a cancel; the caller that asked for it catches it.
struct Abandoned {};

// How long the end of a worker engine waits for its workers to leave: a frame or two. One still
// in a read then (a medium that stopped answering) is left behind.
inline constexpr std::chrono::milliseconds kLeaveWithin{40};

}  // namespace toolkit::detail
