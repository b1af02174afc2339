#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <vector>

#include "toolkit/window/widgets.h"
#include "window/internal/barrier.h"
#include "window/internal/focus_mark.h"

namespace toolkit {

namespace {

// A scroll bar as Windows has it: it takes the focus (the arrow, page, Home and End keys move
// it, marked on the thumb), and a notch of the wheel is one small change, not three.
class ScrollBarWidget : public QScrollBar {
  public:
    ScrollBarWidget() : QScrollBar(Qt::Vertical) { setFocusPolicy(Qt::StrongFocus); }

    void Wheel(QWheelEvent* event) {
        // Fine-grained wheels send parts of a notch; they add up to whole ones, until the wheel
        // turns the other way.
        event->accept();
        const int delta = event->angleDelta().y();
        if (delta == 0) return;
        if ((delta > 0) != (wheel_ > 0)) wheel_ = 0;
        wheel_ += delta;
        const int notches = wheel_ / QWheelEvent::DefaultDeltasPerStep;
        wheel_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) setValue(value() - notches * singleStep());
    }

  protected:
    void wheelEvent(QWheelEvent* event) override { Wheel(event); }
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        if (!hasFocus()) return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, this);
        QPainter painter(this);
        DrawFocusMark(painter, this, thumb.adjusted(2, 2, -2, -2));
    }

  private:
    int wheel_ = 0;
};

// Hands the wheel over an area to the scroll bar that moves it.
class WheelForward : public QObject {
  public:
    explicit WheelForward(ScrollBarWidget* bar) : bar_(bar) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !bar_->isEnabled()) return false;
        bar_->Wheel(static_cast<QWheelEvent*>(event));
        return true;
    }

  private:
    ScrollBarWidget* bar_;
};

}  // namespace

struct VScrollBar::Impl {
    ScrollBarWidget* bar = nullptr;
    int reported = 0;  // the value the program last saw, to raise Change only on a real change
    std::vector<std::unique_ptr<WheelForward>> wheels;

    void Settle(VScrollBar& owner) {
        if (bar->value() == reported) return;
        reported = bar->value();
        if (owner.OnChange) owner.OnChange();
    }
};

VScrollBar::VScrollBar(Container& parent, const Twips& place)
    : Control(parent, new ScrollBarWidget, place), impl_(std::make_unique<Impl>()) {
    impl_->bar = static_cast<ScrollBarWidget*>(Widget());
    impl_->bar->setRange(0, 0);
    // Without tracking, a drag reports its moves as Scroll and its end as one Change.
    impl_->bar->setTracking(false);
    QObject::connect(impl_->bar, &QScrollBar::valueChanged,
                     [this] { CallHandler([this] { impl_->Settle(*this); }); });
    QObject::connect(impl_->bar, &QScrollBar::sliderMoved, [this] {
        CallHandler([this] {
            if (OnScroll) OnScroll();
        });
    });
}

VScrollBar::~VScrollBar() = default;

int VScrollBar::Value() const {
    // While the thumb is dragged the value is where the thumb stands.
    return impl_->bar->isSliderDown() ? impl_->bar->sliderPosition() : impl_->bar->value();
}
void VScrollBar::SetValue(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setValue(value);
    }
    impl_->Settle(*this);
}
int VScrollBar::Min() const { return impl_->bar->minimum(); }
int VScrollBar::Max() const { return impl_->bar->maximum(); }
void VScrollBar::SetMin(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setMinimum(value);
    }
    impl_->Settle(*this);
}
void VScrollBar::SetMax(int value) {
    {
        const QSignalBlocker block(impl_->bar);
        impl_->bar->setMaximum(value);
    }
    impl_->Settle(*this);
}
void VScrollBar::TakeWheelOver(Control& area) {
    impl_->wheels.push_back(std::make_unique<WheelForward>(impl_->bar));
    // On each control in it too: one that took the wheel itself would keep it from the area.
    QWidget* widget = area.Widget();
    widget->installEventFilter(impl_->wheels.back().get());
    for (QWidget* inside : widget->findChildren<QWidget*>()) {
        inside->installEventFilter(impl_->wheels.back().get());
    }
}
void VScrollBar::SetSmallChange(int step) { impl_->bar->setSingleStep(step); }
void VScrollBar::SetLargeChange(int step) { impl_->bar->setPageStep(step); }

}  // namespace toolkit
