#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The focus mark the program's own drawing adds to a control.

#include <QPainter>
#include <QRect>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace toolkit {

// The style's dotted focus rectangle around `rect`, in what `painter` paints on, for `widget`.
inline void DrawFocusMark(QPainter& painter, const QWidget* widget, const QRect& rect) {
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = rect;
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}

}  // namespace toolkit
