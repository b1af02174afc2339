#include <QFrame>

#include "toolkit/window/widgets.h"
#include "window/internal/accessibility.h"

namespace toolkit {

namespace {
QFrame* MakeFrame(FrameStyle style) {
    auto* frame = new QFrame;
    if (style == FrameStyle::HorizontalRule) {
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
    } else {
        frame->setFrameShape(QFrame::NoFrame);
    }
    // A screen reader takes a plain frame for a window of its own.
    accessibility::SetRole(frame, style == FrameStyle::HorizontalRule ? QAccessible::Separator
                                                                      : QAccessible::Grouping);
    return frame;
}
}  // namespace

Frame::Frame(Container& parent, const Twips& place, FrameStyle style)
    : Control(parent, MakeFrame(style), place) {}

QWidget* Frame::ContainerWidget() const { return Widget(); }

}  // namespace toolkit
