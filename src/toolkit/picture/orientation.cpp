/*
 * Turns orientation numbers into a set of turn bits and applies them to rectangles and images. The
 * order is fixed: mirror left to right, flip top to bottom, then a quarter turn clockwise.
 */
#include "picture/internal/orientation.h"

#include <QTransform>

namespace toolkit::detail {

int TurnOfOrientation(int orientation) {
    switch (orientation) {
        case 2:
            return kMirror;
        case 3:
            return kMirror | kFlip;
        case 4:
            return kFlip;
        case 5:
            return kFlip | kQuarter;
        case 6:
            return kQuarter;
        case 7:
            return kMirror | kQuarter;
        case 8:
            return kMirror | kFlip | kQuarter;
        // Orientation 1 and numbers outside 2 to 8 count as already upright.
        default:
            return 0;
    }
}

QRectF StoredToUpright(const QRectF& rect, const QSizeF& stored, int turn) {
    QRectF r = rect;
    if (turn & kMirror) r.moveLeft(stored.width() - r.x() - r.width());
    if (turn & kFlip) r.moveTop(stored.height() - r.y() - r.height());
    // The sides swap: in a stored 40x30 picture, (0, 0, 10, 5) becomes (25, 0, 5, 10).
    if (turn & kQuarter)
        r = QRectF(stored.height() - r.y() - r.height(), r.x(), r.height(), r.width());
    return r;
}

QRect UprightToStored(const QRect& rect, const QSize& stored, int turn) {
    QRect r = rect;
    // The quarter is undone first, because mirror and flip work in stored coordinates.
    if (turn & kQuarter)
        r = QRect(r.y(), stored.height() - r.x() - r.width(), r.height(), r.width());
    if (turn & kMirror) r.moveLeft(stored.width() - r.x() - r.width());
    if (turn & kFlip) r.moveTop(stored.height() - r.y() - r.height());
    return r;
}

QImage Upright(QImage image, int turn) {
    if (turn & (kMirror | kFlip)) image = std::move(image).mirrored(turn & kMirror, turn & kFlip);
    if (turn & kQuarter) image = image.transformed(QTransform().rotate(90));
    return image;
}

}  // namespace toolkit::detail
