#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <vector>

#include "support/fixtures.h"
#include "toolkit/window/application.h"
#include "toolkit/window/picture_box.h"
#include "toolkit/window/widgets.h"

namespace {

using toolkit::Twips;

// The regions a widget is painted in, as Qt hands them to it.
class PaintLog : public QObject {
  public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRegion> regions;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
};

// A progress box as the main window lays it out: a button over its right border's last column.
class PictureBoxPaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        toolkit::PictureBoxStyle style;
        style.backColor = 0x00FFFFFF;
        style.foreColor = toolkit::colors::kBlue;
        // 100 x 20 pixels, 96 x 16 inside; the button's first column is the box's last.
        box = std::make_unique<toolkit::PictureBox>(form, Twips{0, 0, 1500, 300}, style);
        button = std::make_unique<toolkit::CommandButton>(form, Twips{1485, 0, 900, 300}, "x");
        form.Show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return box->Widget()->isVisible(); }));
        box->FillBox(0, 0, 0, box->InnerHeight());
        box->Refresh();
        toolkit::DoEvents();
        boxPaints = std::make_unique<PaintLog>(box->Widget());
        buttonPaints = std::make_unique<PaintLog>(button->Widget());
    }

    testsupport::TestDrives drives;
    toolkit::Form form{{"test", toolkit::BorderStyle::FixedSingle, 3000, 1000}};
    std::unique_ptr<toolkit::PictureBox> box;
    std::unique_ptr<toolkit::CommandButton> button;
    std::unique_ptr<PaintLog> boxPaints;
    std::unique_ptr<PaintLog> buttonPaints;
};

TEST_F(PictureBoxPaintTest, AGrowingBarIsPaintedOnlyWhereItsPixelsChange) {
    ASSERT_EQ(button->Widget()->geometry().left(), box->Widget()->geometry().right());
    struct Step {
        double right;   // the bar's new right edge, in pixels of the inner area
        int paints;     // paints of the box that Refresh and the pump cause
        QRect changed;  // where, in the box's own coordinates (2 pixels of border)
    };
    const Step steps[] = {
        {0.4, 0, {}},                    // rounds to nothing
        {10.2, 1, QRect(2, 2, 10, 16)},  // ten columns
        {10.4, 0, {}},                   // still ten
        {10.6, 1, QRect(12, 2, 1, 16)},  // the eleventh
        {96, 1, QRect(13, 2, 85, 16)},   // the rest, up to the border and no further
        {96, 0, {}},                     // full already
    };
    for (const Step& step : steps) {
        boxPaints->regions.clear();
        box->FillBox(0, 0, step.right, box->InnerHeight());
        box->Refresh();
        toolkit::DoEvents();
        ASSERT_EQ(static_cast<int>(boxPaints->regions.size()), step.paints) << step.right;
        if (step.paints) {
            EXPECT_EQ(boxPaints->regions[0], QRegion(step.changed)) << step.right;
        }
    }
    EXPECT_TRUE(buttonPaints->regions.empty()) << "the button over the border was painted";
    const QImage bar = box->Image().Pixels();
    EXPECT_EQ(bar.pixel(95, 15), qRgb(0, 0, 255));
    EXPECT_EQ(box->Widget()->grab().toImage().pixel(97, 10), qRgb(0, 0, 255)) << "on screen";
}

TEST_F(PictureBoxPaintTest, ImagesHoldThreeBytesAPixelAndBlankOnesShareOne) {
    const toolkit::Picture blank = box->Image();
    box->Clear();
    const toolkit::Picture blankAgain = box->Image();
    EXPECT_TRUE(blank.SameAs(blankAgain));
    EXPECT_EQ(blank.Pixels().depth(), 24);
    EXPECT_EQ(blank.Pixels().pixel(50, 8), qRgb(255, 255, 255));

    box->FillBox(0, 0, 30, box->InnerHeight());
    const toolkit::Picture drawn = box->Image();
    EXPECT_FALSE(drawn.SameAs(blank));
    EXPECT_EQ(drawn.Pixels().depth(), 24);
    EXPECT_EQ(drawn.Pixels().pixel(29, 8), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.Pixels().pixel(30, 8), qRgb(255, 255, 255));

    // A new back colour makes a new blank image; the old one stays as it was.
    box->SetBackColor(0x00000000);
    const toolkit::Picture black = box->Image();
    EXPECT_FALSE(black.SameAs(blank));
    EXPECT_EQ(black.Pixels().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(blank.Pixels().pixel(0, 0), qRgb(255, 255, 255));
}

}  // namespace
