#pragma once

#include <functional>
#include <memory>

#include "toolkit/picture/picture.h"
#include "toolkit/window/control.h"

namespace toolkit {

struct PictureBoxStyle {
    bool border = true;     // a 2-pixel sunken border inside the outer size
    bool autoSize = false;  // the inner size follows the picture's natural size
    Color backColor = colors::kButtonFace;
    Color foreColor = colors::kWindowText;
    bool focusable = false;  // takes the focus by Tab and click; a box with a border marks it
    // A progress bar to assistive tools, its value how far FillBox has filled it from the left.
    bool progress = false;
};

// A picture and the drawing on it, which always persists: Clear, FillBox and StretchBlt work on an
// image made on the first drawing, and Image() copies it. Scale is in pixels of the inner area;
// on a form that works in screen pixels (a full-screen one), in those: a picture shown there is
// never scaled, whatever the screen's scale.
class PictureBox : public Control, public Container {
  public:
    PictureBox(Container& parent, const Twips& place, const PictureBoxStyle& style = {});
    ~PictureBox() override;

    std::function<void()> OnClick;
    std::function<void(int keyCode, int shift)> OnKeyUp;  // Windows key codes: Left 37, Right 39
    std::function<void(int character)> OnKeyPress;        // only keys that yield a character

    void SetPicture(const Picture& picture);
    Picture GetPicture() const;

    void SetBackColor(Color color);
    Color BackColor() const;
    void SetForeColor(Color color);

    int InnerWidth() const;
    int InnerHeight() const;

    // Moves the outer top-left corner; fractions of a pixel are the toolkit's to round.
    void Move(double left, double top);

    // The persistent image becomes the back colour, with the picture over it.
    void Clear();
    // Paints now what was drawn since the last paint, and nothing when nothing was.
    void Refresh() override;
    // The picture drawn over the persistent image at its natural size, its top-left corner at
    // (x, y): an opaque picture's pixels are copied as they are.
    void PaintPicture(const Picture& picture, int x, int y);
    // A box from (x1, y1) to (x2, y2) filled with the fore colour; x2 and y2 are exclusive.
    void FillBox(double x1, double y1, double x2, double y2);
    // A copy of the persistent image; later drawing leaves the copy unchanged. It holds the
    // pixels in the least memory that keeps them exactly, and the copies of a blank image
    // share one.
    Picture Image() const;

    QWidget* ContainerWidget() const override;

  private:
    friend void StretchBlt(PictureBox&, int, int, int, int, const PictureBox&, int, int, int, int);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Copies the source rectangle of src's picture, in natural pixels, into the destination
// rectangle of dst's persistent image. Shrinking averages the pixels that fall together;
// enlarging keeps hard pixel edges.
void StretchBlt(PictureBox& dst, int dx, int dy, int dw, int dh, const PictureBox& src, int sx,
                int sy, int sw, int sh);

}  // namespace toolkit
