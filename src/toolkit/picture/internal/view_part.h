#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// What a view that centres a picture and cannot pan shows of it.

#include <QRect>

namespace toolkit::detail {

// The rectangle of a picture of `natural` size that shows in a view of `view` size when the
// picture is centred in it, with `margin` pixels more on each side where there is picture.
QRect CentredVisiblePart(const QSize& natural, const QSize& view, int margin);

}  // namespace toolkit::detail
