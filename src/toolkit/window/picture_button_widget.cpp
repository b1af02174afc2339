#include <qdrawutil.h>

#include <QFontMetricsF>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "host/internal/qt_text.h"
#include "window/internal/button_widget.h"
#include "window/internal/focus_mark.h"

namespace toolkit {

namespace {

// The family the program installs with the Japanese glyphs (fonts-noto-cjk).
constexpr const char* kJapaneseFamily = "Noto Sans CJK JP";
constexpr int kPictureButtonBorder = 2;
// Captions of every height sit on one baseline: tall kanji, deep descenders, the low line.
constexpr const char* kCaptionReach = "\u00c1gjy_\u65e5";

// The widest captions a thumbnail gets: ten full-width characters, or ten of the widest Latin
// letter, and "...".
constexpr const char* kWidestCaptions[] = {
    "\u65e5\u65e5\u65e5\u65e5\u65e5\u65e5\u65e5\u65e5\u65e5\u65e5...", "WWWWWWWWWW..."};

bool Fits(const QString& caption, const QFont& font, const QRectF& area) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(caption) |
                       metrics.tightBoundingRect(QString::fromUtf8(kCaptionReach));
    const qreal width =
        std::max(metrics.horizontalAdvance(caption), metrics.tightBoundingRect(caption).width());
    return width <= area.width() && ink.height() <= area.height();
}

// The largest size, from the button's down, at which `caption` fits; the floor of one point
// only makes sure the search ends.
qreal FittingPoints(const QString& caption, QFont font, const QRectF& area) {
    qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    for (; points > 1.0; points -= 0.25) {
        font.setPointSizeF(points);
        if (Fits(caption, font, area)) break;
    }
    return points;
}

// The whole caption, never elided, in one size for every caption of the grid: the size at which
// the widest of them fit, so that a Japanese name is as large as a Latin one beside it. Only a
// caption wider still (ten wide symbols) gets smaller, until it fits.
FittedCaption FitCaption(const QString& caption, QFont font, const QRectF& area) {
    font.setFamilies({kJapaneseFamily});
    qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    for (const char* widest : kWidestCaptions) {
        points = std::min(points, FittingPoints(QString::fromUtf8(widest), font, area));
    }
    font.setPointSizeF(points);
    if (!Fits(caption, font, area)) font.setPointSizeF(FittingPoints(caption, font, area));
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(caption) |
                       metrics.tightBoundingRect(QString::fromUtf8(kCaptionReach));
    const qreal width =
        std::max(metrics.horizontalAdvance(caption), metrics.tightBoundingRect(caption).width());
    const qreal left = area.left() + (area.width() - width) / 2;
    const qreal baseline = area.top() + (area.height() - ink.height()) / 2 - ink.top();
    return {font, QPointF(std::floor(left), std::floor(baseline))};
}

}  // namespace

void PictureButtonWidget::SetCaption(const QString& text) {
    caption = text;
    fitted_.reset();
    // Kept for assistive tools; a file name's "&" makes no mnemonic.
    setText(WithoutAccessKeys(text));
    update();
}

void PictureButtonWidget::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    // The flat face of the button colour under a 3-D edge, as Windows draws a push button: the
    // thumbnail canvas has that colour around the picture, which a gradient face would show as
    // a square.
    const bool sunken = isDown() || isChecked();
    const QBrush face = palette().brush(QPalette::Button);
    qDrawWinButton(&painter, rect(), palette(), sunken, &face);
    const bool focused = hasFocus();
    const QRect inner = rect().adjusted(kPictureButtonBorder, kPictureButtonBorder,
                                        -kPictureButtonBorder, -kPictureButtonBorder);
    QRect textArea = inner;
    if (!picture.IsEmpty()) {
        const QSize size(picture.Width(), picture.Height());
        painter.drawImage(
            QRect(QPoint(inner.left() + (inner.width() - size.width()) / 2, inner.top()), size),
            picture.Pixels());
        textArea.setTop(inner.top() + size.height());
    }
    if (!caption.isEmpty()) {
        if (!fitted_ || fittedArea_ != textArea || fittedFont_ != font()) {
            fitted_ = FitCaption(caption, font(), textArea);
            fittedArea_ = textArea;
            fittedFont_ = font();
        }
        painter.setFont(fitted_->font);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(fitted_->origin, caption);
    }
    if (focused) DrawFocusMark(painter, this, inner.adjusted(1, 1, -1, -1));
}

}  // namespace toolkit
