#include "picture/internal/view_part.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace toolkit::detail {

QRect CentredVisiblePart(const QSize& natural, const QSize& view, int margin) {
    // Where the picture box puts a centred picture: the half rounded as its move rounds it.
    auto axis = [margin](int size, int viewSize) -> std::pair<int, int> {
        if (size <= viewSize) return {0, size};
        const int hidden = -static_cast<int>(std::lround((viewSize - size) / 2.0));
        const int first = std::max(0, hidden - margin);
        return {first, std::min(size, hidden + viewSize + margin) - first};
    };
    if (view.isEmpty()) return QRect(QPoint(0, 0), natural);
    const auto [x, width] = axis(natural.width(), view.width());
    const auto [y, height] = axis(natural.height(), view.height());
    return {x, y, width, height};
}

}  // namespace toolkit::detail
