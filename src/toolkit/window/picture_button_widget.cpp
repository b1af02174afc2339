#include <QFontMetricsF>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "button_widget.h"
#include "focus_mark.h"
#include "qt_text.h"

namespace toolkit {

namespace {

// The family the program installs with the Japanese glyphs (fonts-noto-cjk).
constexpr const char* kJapaneseFamily = "Noto Sans CJK JP";
constexpr int kPictureButtonBorder = 2;
// Captions of every height sit on one baseline: tall kanji, deep descenders, the low line.
constexpr const char* kCaptionReach = "\u00c1gjy_\u65e5";

// The whole caption, never elided: at the button's size where it fits, else smaller until it
// does. A caption is ten characters and "..." at most, which fits at seven pixels or so; the
// floor of one point only makes sure the search ends.
FittedCaption FitCaption(const QString& caption, QFont font, const QRectF& area) {
    font.setFamilies({kJapaneseFamily});
    qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    const QString reach = QString::fromUtf8(kCaptionReach);
    for (;;) {
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        const QRectF ink = metrics.tightBoundingRect(caption) | metrics.tightBoundingRect(reach);
        const qreal width = std::max(metrics.horizontalAdvance(caption),
                                     metrics.tightBoundingRect(caption).width());
        if ((width <= area.width() && ink.height() <= area.height()) || points <= 1.0) {
            const qreal left = area.left() + (area.width() - width) / 2;
            const qreal baseline = area.top() + (area.height() - ink.height()) / 2 - ink.top();
            return {font, QPointF(std::floor(left), std::floor(baseline))};
        }
        points -= 0.25;
    }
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
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool focused = option.state & QStyle::State_HasFocus;
    option.state &= ~QStyle::State_HasFocus;
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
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
