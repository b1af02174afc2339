#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The focus mark the program's own drawing adds to a control.

#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QWidget>

namespace toolkit {

// The dotted focus rectangle of Windows around `rect`, in what `painter` paints on: every other
// pixel of its edge in the text colour, and nothing inside, so that a picture under it shows as
// it is.
inline void DrawFocusMark(QPainter& painter, const QWidget* widget, const QRect& rect) {
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(widget->palette().color(QPalette::WindowText));
    QPolygon dots;
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        dots << QPoint(x, rect.top()) << QPoint(x, rect.bottom());
    }
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        dots << QPoint(rect.left(), y) << QPoint(rect.right(), y);
    }
    painter.drawPoints(dots);
    painter.restore();
}

}  // namespace toolkit
