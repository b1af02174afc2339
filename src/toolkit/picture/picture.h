#pragma once

#include <memory>
#include <string>

class QImage;

namespace toolkit {

namespace detail {
struct PictureAccess;
}

// A decoded image, or the empty picture. Copies share the pixels; nothing alters them after
// decoding. A picture decoded at reduced size, or only in the part a view can show, still
// reports its natural size, and drawing maps the natural rectangle onto the pixels it holds.
class Picture {
  public:
    Picture();  // the empty picture
    explicit Picture(const QImage& pixels);
    Picture(const QImage& pixels, int naturalWidth, int naturalHeight);

    bool IsEmpty() const;
    int Width() const;   // natural width in pixels, 0 when empty
    int Height() const;  // natural height in pixels, 0 when empty
    const QImage& Pixels() const;

    // Two pictures are the same when they share one decoded image.
    bool SameAs(const Picture& other) const { return data_ == other.data_; }

  private:
    friend struct detail::PictureAccess;
    struct Data;
    std::shared_ptr<const Data> data_;
};

// Sets up what decoding needs of the process. Called once, on the GUI thread, when the
// application starts, before any picture is decoded.
void StartPictureDecoding();

// Loads a BMP, GIF, JPEG, icon or cursor file; the format is read from the content. A path in
// the program's own form (drive letter, colon, "\"). Throws Error when the file cannot be read,
// and for anything but a regular file, without waiting on it.
Picture LoadPicture(const std::string& path);

// As LoadPicture, but for a picture that will be shrunk to fit a square of `side` pixels:
// formats that can decode at reduced size do so, never below what covers `side`.
Picture LoadPictureForSide(const std::string& path, int side);

// A small picture that says in words why the file `name` could not be shown: the message, and
// below it the name as the file list shows it.
Picture TextPicture(const std::string& message, const std::string& name);

}  // namespace toolkit
