#include <QEvent>
#include <QWidget>

#include "thumbs/build_run.h"
#include "thumbs_fixture.h"

namespace {

using thumbstest::ThumbsTest;

// Paint events of a widget, counted.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class BuildRunPaintTest : public ThumbsTest {};

TEST_F(BuildRunPaintTest, TheRunPaintsTheProgressBoxWhenItGrowsAndNeverTheStopButton) {
    OpenFolderOf(60);
    ASSERT_GT(main().Picture4.InnerWidth(), 60);
    const PaintCount progress(main().Picture4.Widget());
    const PaintCount stop(main().cmdCancel.Widget());
    int progressAtSecond = 0, stopAtSecond = 0, progressAtLast = 0, stopAtLast = 0;
    DuringPump([&](int images) {
        if (images == 2) {
            progressAtSecond = progress.paints;
            stopAtSecond = stop.paints;
        }
        if (images == 60) {
            progressAtLast = progress.paints;
            stopAtLast = stop.paints;
        }
    });
    PressShow();
    ASSERT_EQ(main().ImageList1.ListImages.Count(), 60);
    // Every file moves the bar by a pixel or more here, so each is painted; the Stop button,
    // whose left column lies over the box's right border, is left alone.
    EXPECT_GE(progressAtLast - progressAtSecond, 58);
    EXPECT_EQ(stopAtLast, stopAtSecond);
}

}  // namespace
