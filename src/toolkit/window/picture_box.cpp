#include "toolkit/window/picture_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include "picture/internal/decode.h"
#include "picture/internal/picture_data.h"
#include "picture/internal/pixel_slabs.h"
#include "window/internal/accessibility.h"
#include "window/internal/barrier.h"
#include "window/internal/click_tracker.h"
#include "window/internal/desktop.h"
#include "window/internal/focus_mark.h"
#include "window/internal/key_codes.h"
#include "window/internal/qt_colors.h"

namespace toolkit {

namespace {

class PictureWidget : public QFrame {
  public:
    std::function<void(QPainter&, const QRect&)> paint;
    std::function<void()> click;
    std::function<void(QKeyEvent*)> keyPress;
    std::function<void(QKeyEvent*)> keyRelease;

  protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setClipRegion(event->region());
            if (paint) paint(painter, contentsRect());
        }
        QFrame::paintEvent(event);
        // On the border, so that a box full of controls shows it too.
        if (hasFocus() && frameWidth() > 0) {
            QPainter painter(this);
            DrawFocusMark(painter, this, rect());
        }
    }
    void mousePressEvent(QMouseEvent* event) override { click_.Press(event); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (click_.Release(event, this) && click) click();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (keyPress) keyPress(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (keyRelease) keyRelease(event);
    }

  private:
    ClickTracker click_;
};

// A window that works in screen pixels is resized, or exposed at its new scale, when its
// screen's scale changes (or it moves to a screen of another scale): what stands in screen
// pixels stands elsewhere in Qt's.
class RescaleWatch : public QObject {
  public:
    explicit RescaleWatch(std::function<void()> rescaled) : rescaled_(std::move(rescaled)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The platform window, which hears of the exposure at a new scale, once it is made:
        // making it earlier would fix its scale before it is on an output.
        if (event->type() == QEvent::Show && !handle_) {
            if (QWindow* handle = static_cast<QWidget*>(watched)->windowHandle()) {
                handle_ = handle;
                handle->installEventFilter(this);
            }
        }
        if (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal ||
            event->type() == QEvent::Expose) {
            rescaled_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> rescaled_;
    QPointer<QWindow> handle_;
};

}  // namespace

struct PictureBox::Impl {
    PictureBoxStyle style;
    PictureWidget* widget = nullptr;
    QWidget* children = nullptr;
    Picture picture;
    QImage canvas;  // the persistent image, made on the first drawing
    // The part of the canvas drawn since it was last painted on screen, in canvas pixels.
    QRegion dirty;
    // Whether the canvas holds nothing but the back colour, and the image that Image() gives
    // for it then: every blank copy shares one.
    bool blank = false;
    Picture blankImage;
    // Where Image() keeps its copies' pixels.
    std::unique_ptr<detail::PixelSlabs> slabs;
    // On a form that works in screen pixels: the outer top-left corner in them, and where the
    // picture starts inside the widget, which Qt places in whole pixels of its own.
    std::optional<QPoint> place;
    double placedRatio = 1.0;
    QPointF shift;

    std::unique_ptr<QObject> rescaleWatch;

    bool ScreenPixels() const { return widget->window()->property("screenPixels").toBool(); }
    int Border() const { return style.border ? 2 : 0; }
    QSize Inner() const { return widget->contentsRect().size(); }
    double Ratio() const { return desktop::ScreenPixelRatio(widget); }
    // The inner size in the box's own pixels.
    QSize InnerPixels() const {
        const double ratio = Ratio();
        if (ratio == 1.0) return Inner();
        if (style.autoSize && !picture.IsEmpty()) return {picture.Width(), picture.Height()};
        return (QSizeF(Inner()) * ratio).toSize();
    }
    // One picture pixel to one screen pixel: the widget covers the picture's screen pixels.
    void PlaceInScreenPixels(double ratio) {
        placedRatio = ratio;
        if (ratio == 1.0) {
            shift = {};
            if (place) widget->move(*place);
            if (style.autoSize && !picture.IsEmpty()) {
                const int border = 2 * Border();
                widget->resize(picture.Width() + border, picture.Height() + border);
            }
            return;
        }
        const QPoint at = place.value_or((QPointF(widget->pos()) * ratio).toPoint());
        const int border = Border();
        const QRectF inner(QPointF(at) / ratio + QPointF(border, border),
                           QSizeF(InnerPixels()) / ratio);
        const QRect covering = inner.toAlignedRect();
        shift = inner.topLeft() - QPointF(covering.topLeft());
        widget->setGeometry(covering.adjusted(-border, -border, border, border));
    }

    void DrawPicture(QPainter& painter, const QPointF& origin, double ratio = 1.0) const {
        const detail::PictureData* data = detail::PictureAccess::Of(picture);
        if (!data) return;
        // A picture decoded only in the part that can show leaves the rest as it is.
        const QRectF target(origin + data->area.topLeft() / ratio, data->area.size() / ratio);
        painter.drawImage(target, data->pixels);
    }

    QImage& Canvas() {
        if (canvas.size() != Inner()) ResetCanvas();
        return canvas;
    }

    void ResetCanvas() {
        const QSize size = Inner().expandedTo(QSize(1, 1));
        // The same buffer again when no copy shares it.
        if (canvas.size() != size || !canvas.isDetached()) {
            canvas = QImage(size, QImage::Format_RGB32);
        }
        canvas.fill(ToQColor(style.backColor));
        blank = picture.IsEmpty();
        if (!blank) {
            QPainter painter(&canvas);
            DrawPicture(painter, QPoint(0, 0));
        }
        Changed(canvas.rect());
    }

    // The canvas changed in `part`: that part of the widget is painted again, and only that,
    // so that a sibling overlapping elsewhere is left alone.
    void Changed(const QRect& part) {
        if (part.isEmpty()) return;
        dirty += part;
        if (canvas.size() == Inner()) {
            widget->update(part.translated(widget->contentsRect().topLeft()));
        } else {
            widget->update();
        }
    }
    void ChangedAll() {
        dirty += QRect(QPoint(0, 0), Inner().expandedTo(canvas.size()));
        widget->update();
    }
};

namespace {

// The smallest rectangle holding every pixel of `part` that is not `color` yet.
QRect Unlike(const QImage& image, const QRect& part, QRgb color) {
    const QRect area = part & image.rect();
    int left = area.right() + 1, right = area.left() - 1, top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = area.left();
        while (first <= area.right() && line[first] == color) ++first;
        if (first > area.right()) continue;
        int last = area.right();
        while (line[last] == color) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

PictureBox::PictureBox(Container& parent, const Twips& place, const PictureBoxStyle& style)
    : Control(parent, new PictureWidget, place), impl_(std::make_unique<Impl>()) {
    impl_->style = style;
    auto* widget = static_cast<PictureWidget*>(Widget());
    impl_->widget = widget;
    if (style.border) {
        widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget->setLineWidth(2);
    } else {
        widget->setFrameStyle(QFrame::NoFrame);
    }
    widget->setFocusPolicy(style.focusable ? Qt::StrongFocus : Qt::NoFocus);
    if (style.progress) {
        accessibility::SetRole(widget, QAccessible::ProgressBar);
        accessibility::SetValue(widget, 0);
    } else {
        accessibility::SetRole(widget, QAccessible::Graphic);
    }
    if (impl_->ScreenPixels()) {
        impl_->rescaleWatch = std::make_unique<RescaleWatch>([impl = impl_.get()] {
            if (!impl->place || impl->Ratio() == impl->placedRatio) return;
            const bool finer = impl->Ratio() > impl->placedRatio;
            impl->PlaceInScreenPixels(impl->Ratio());
            impl->ChangedAll();
            QWidget* window = impl->widget->window();
            // Qt 6.4's Wayland plugin keeps a shown window's buffers at the scale the window
            // was made at when the output's scale grows, and the compositor draws the picture
            // at twice its size: a window made anew takes the output's scale. (Made anew when
            // the scale shrinks, it would show the old picture beside the new one for good.)
            if (finer && window->isVisible() &&
                QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
                QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
                    if (!window || !window->isVisible()) return;
                    window->hide();
                    window->windowHandle()->destroy();
                    window->showFullScreen();
                    window->activateWindow();
                });
            }
        });
        widget->window()->installEventFilter(impl_->rescaleWatch.get());
    }
    widget->paint = [impl = impl_.get()](QPainter& painter, const QRect& inner) {
        impl->dirty -= painter.clipRegion().translated(-inner.topLeft());
        if (!impl->canvas.isNull() && impl->canvas.size() == inner.size()) {
            painter.drawImage(inner.topLeft(), impl->canvas);
            return;
        }
        painter.fillRect(inner, ToQColor(impl->style.backColor));
        impl->DrawPicture(painter, QPointF(inner.topLeft()) + impl->shift, impl->Ratio());
    };
    widget->click = [this] {
        CallHandler([this] {
            if (OnClick) OnClick();
        });
    };
    widget->keyPress = [this](QKeyEvent* event) {
        const int character = WindowsCharacter(event->key(), event->modifiers(), event->text());
        CallHandler([this, character] {
            if (character != 0 && OnKeyPress) OnKeyPress(character);
        });
    };
    widget->keyRelease = [this](QKeyEvent* event) {
        // Held keys repeat releases too; only the real one counts.
        if (event->isAutoRepeat()) return;
        const int key = VirtualKeyCode(event->key());
        const int shift = ShiftState(event->modifiers());
        CallHandler([this, key, shift] {
            if (OnKeyUp) OnKeyUp(key, shift);
        });
    };
}

PictureBox::~PictureBox() = default;

void PictureBox::SetPicture(const Picture& picture) {
    impl_->picture = picture;
    if (impl_->style.autoSize && !picture.IsEmpty()) {
        impl_->PlaceInScreenPixels(impl_->Ratio());
    }
    if (!impl_->canvas.isNull()) impl_->ResetCanvas();
    impl_->ChangedAll();
}

Picture PictureBox::GetPicture() const { return impl_->picture; }

void PictureBox::SetBackColor(Color color) {
    impl_->style.backColor = color;
    // A new back colour clears the persistent drawing.
    if (!impl_->canvas.isNull()) impl_->ResetCanvas();
    if (impl_->style.progress) accessibility::SetValue(impl_->widget, 0);
    impl_->ChangedAll();
}
Color PictureBox::BackColor() const { return impl_->style.backColor; }
void PictureBox::SetForeColor(Color color) { impl_->style.foreColor = color; }

int PictureBox::InnerWidth() const { return impl_->InnerPixels().width(); }
int PictureBox::InnerHeight() const { return impl_->InnerPixels().height(); }

void PictureBox::Move(double left, double top) {
    const QPoint at(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
    if (!impl_->ScreenPixels()) {
        impl_->widget->move(at);
        return;
    }
    impl_->place = at;
    impl_->PlaceInScreenPixels(impl_->Ratio());
}

void PictureBox::Clear() {
    impl_->ResetCanvas();
    if (impl_->style.progress) accessibility::SetValue(impl_->widget, 0);
}

void PictureBox::Refresh() {
    // Nothing drawn since the last paint: the screen shows the canvas already.
    if (impl_->dirty.isEmpty() || !impl_->widget->isVisible()) return;
    const QRegion part = impl_->canvas.size() == impl_->Inner()
                             ? impl_->dirty.translated(impl_->widget->contentsRect().topLeft())
                             : QRegion(impl_->widget->rect());
    impl_->dirty = QRegion();
    impl_->widget->repaint(part);
}

void PictureBox::PaintPicture(const Picture& picture, int x, int y) {
    const detail::PictureData* data = detail::PictureAccess::Of(picture);
    if (!data) return;
    QImage& canvas = impl_->Canvas();
    const QRectF target(QPointF(x, y) + data->area.topLeft(), data->area.size());
    {
        QPainter painter(&canvas);
        painter.drawImage(target, data->pixels);
    }
    impl_->blank = false;
    impl_->Changed(target.toAlignedRect() & canvas.rect());
}

void PictureBox::FillBox(double x1, double y1, double x2, double y2) {
    QImage& canvas = impl_->Canvas();
    const int left = static_cast<int>(std::lround(std::min(x1, x2)));
    const int top = static_cast<int>(std::lround(std::min(y1, y2)));
    const int right = static_cast<int>(std::lround(std::max(x1, x2)));
    const int bottom = static_cast<int>(std::lround(std::max(y1, y2)));
    const QRect box(left, top, right - left, bottom - top);
    const QRgb color = ToQColor(impl_->style.foreColor).rgb();
    if (impl_->style.progress && left <= 0 && canvas.width() > 0) {
        accessibility::SetValue(impl_->widget, std::clamp(right * 100 / canvas.width(), 0, 100));
    }
    // Only the pixels that change are drawn and shown again: a progress bar that grows by less
    // than a pixel changes none.
    const QRect change = Unlike(canvas, box, color);
    if (change.isEmpty()) return;
    for (int y = change.top(); y <= change.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        std::fill(line + change.left(), line + change.right() + 1, color);
    }
    impl_->blank = false;
    impl_->Changed(change);
}

Picture PictureBox::Image() const {
    if (impl_->canvas.isNull() || impl_->canvas.size() != impl_->Inner()) impl_->ResetCanvas();
    if (impl_->blank) {
        const detail::PictureData* shared = detail::PictureAccess::Of(impl_->blankImage);
        if (!shared || shared->pixels.size() != impl_->canvas.size() ||
            shared->pixels.pixel(0, 0) != impl_->canvas.pixel(0, 0)) {
            impl_->blankImage = Picture(impl_->canvas.convertToFormat(QImage::Format_RGB888));
        }
        return impl_->blankImage;
    }
    // Three bytes a pixel hold every pixel of the canvas, which has no transparency.
    const QImage& canvas = impl_->canvas;
    if (!impl_->slabs || impl_->slabs->Size() != canvas.size()) {
        impl_->slabs = std::make_unique<detail::PixelSlabs>(canvas.size(), QImage::Format_RGB888);
    }
    return Picture(impl_->slabs->CopyRgb(canvas));
}

QWidget* PictureBox::ContainerWidget() const {
    if (!impl_->children) {
        impl_->children = new QWidget(impl_->widget);
        // A box that holds controls is a group of them.
        if (!impl_->style.progress) accessibility::SetRole(impl_->widget, QAccessible::Grouping);
        impl_->children->setGeometry(impl_->widget->contentsRect());
        impl_->children->show();
    }
    return impl_->children;
}

void StretchBlt(PictureBox& dst, int dx, int dy, int dw, int dh, const PictureBox& src, int sx,
                int sy, int sw, int sh) {
    const detail::PictureData* data = detail::PictureAccess::Of(src.impl_->picture);
    if (!data || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    QImage& canvas = dst.impl_->Canvas();
    const QRect target(dx, dy, dw, dh);
    if (!data->stretchedInto.isEmpty() && data->stretchedInto == target &&
        data->stretchedCanvas == canvas.size() &&
        QRect(sx, sy, sw, sh) == QRect(0, 0, data->width, data->height)) {
        detail::DrawStretched(canvas, {data->pixels, target.topLeft()});
    } else {
        // The source rectangle is in natural pixels; the picture may hold fewer.
        detail::StretchImage(canvas, target, data->pixels,
                             detail::PixelRect(*data, sx, sy, sw, sh));
    }
    dst.impl_->blank = false;
    dst.impl_->Changed(target & canvas.rect());
}

}  // namespace toolkit
