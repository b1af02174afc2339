#include "thumbs/grid.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "thumbs_fixture.h"
#include "toolkit/window/application.h"

namespace {

using thumbstest::ThumbsTest;

class GridTest : public ThumbsTest {
  protected:
    // As a run leaves things: `count` images for a folder of `files` files, the scroll bar
    // ranged for the count and at `value`, every button hidden first.
    void Arrange(int files, int count, int value) {
        OpenFolderOf(files, "grid" + std::to_string(files));
        for (int k = 1; k <= files; ++k) {
            QImage image(70, 70, QImage::Format_RGB32);
            image.fill(QColor(k, 0, 0));
            main().ImageList1.ListImages.Add(toolkit::Picture(image));
        }
        for (int i = 0; i < 6; ++i) main().Command1(i).SetVisible(false);
        module().intThumbCount = static_cast<std::int16_t>(count);
        main().VScroll1.SetMax(std::max(0, (count - 5) / 2));
        main().VScroll1.SetValue(value);
    }
    void ExpectShows(int button, int image) {
        SCOPED_TRACE("button " + std::to_string(button));
        const toolkit::CommandButton& b = main().Command1(button);
        EXPECT_TRUE(b.Visible());
        EXPECT_TRUE(b.GetPicture().SameAs(main().ImageList1.ListImages.Item(image)));
        EXPECT_EQ(b.Caption(), thumbs::ShortName(main().File.List(image - 1)));
    }
};

struct GridCase {
    int count;
    int value;
    int firstImage;  // on button 0
    int shown;       // buttons 0 .. shown - 1 show images; the others are hidden
};

TEST_F(GridTest, ButtonsShowTheImagesOfTheirRowsAndHideThePastTheLast) {
    const GridCase cases[] = {
        {0, 0, 1, 0}, {3, 0, 1, 3}, {5, 0, 1, 5},  {6, 0, 1, 6},
        {7, 1, 3, 5}, {8, 1, 3, 6}, {11, 3, 7, 5}, {12, 3, 7, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " value " + std::to_string(c.value));
        Arrange(std::max(c.count, 1), c.count, c.value);
        // A button that no image reaches keeps a caption of its own, to see what is cleared.
        main().Command1(5).SetCaption("kept");
        thumbs::ShowThumbnails(windows());
        for (int i = 0; i < c.shown; ++i) ExpectShows(i, c.firstImage + i);
        for (int i = c.shown; i < 6; ++i) EXPECT_FALSE(main().Command1(i).Visible()) << i;
    }
}

TEST_F(GridTest, TheButtonWhereTheLoopStopsIsEmptiedAndTheOthersOnlyHidden) {
    // Seven at value 1: the loop stops at button 5, which loses its picture and caption.
    Arrange(7, 7, 1);
    main().Command1(5).SetCaption("old");
    main().Command1(5).SetPicture(main().ImageList1.ListImages.Item(1));
    thumbs::ShowThumbnails(windows());
    EXPECT_EQ(main().Command1(5).Caption(), "");
    EXPECT_TRUE(main().Command1(5).GetPicture().IsEmpty());

    // Five at value 0: the loop ends before button 5, which is left as it was.
    Arrange(5, 5, 0);
    main().Command1(5).SetCaption("old");
    thumbs::ShowThumbnails(windows());
    EXPECT_FALSE(main().Command1(5).Visible());
    EXPECT_EQ(main().Command1(5).Caption(), "old");

    // Three at value 0: buttons 3 to 5 only hidden, their captions stay.
    Arrange(6, 6, 0);
    thumbs::ShowThumbnails(windows());
    module().intThumbCount = 3;
    thumbs::ShowThumbnails(windows());
    for (int i = 3; i < 6; ++i) {
        EXPECT_FALSE(main().Command1(i).Visible());
        EXPECT_EQ(main().Command1(i).Caption(), main().File.List(i));
    }
}

TEST_F(GridTest, ACountTheListsNoLongerHoldIsNotShownPastThem) {
    Arrange(4, 4, 0);
    module().intThumbCount = 6;  // as a folder change under a run would leave it
    thumbs::ShowThumbnails(windows());
    for (int i = 0; i < 4; ++i) ExpectShows(i, i + 1);
    EXPECT_FALSE(main().Command1(4).Visible());
    EXPECT_FALSE(main().Command1(5).Visible());
    main().ImageList1.ListImages.Clear();
    thumbs::ShowThumbnails(windows());
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(main().Command1(i).Visible());
}

TEST_F(GridTest, TheScrollBarsChangeAndScrollRefreshTheGrid) {
    Arrange(10, 10, 0);
    thumbs::ShowThumbnails(windows());
    main().VScroll1.SetValue(2);  // Change
    ExpectShows(0, 5);
    module().intThumbCount = 8;
    ASSERT_TRUE(main().VScroll1.OnScroll);
    main().VScroll1.OnScroll();
    ExpectShows(0, 5);
    EXPECT_FALSE(main().Command1(4).Visible());
}

TEST_F(GridTest, EveryRefreshGivesTheMainWindowTheFocus) {
    Arrange(3, 3, 0);
    viewer().Show();
    thumbs::ShowThumbnails(windows());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return main().Window()->isActiveWindow(); }));
}

TEST_F(GridTest, EachThumbnailNamesItsWholeFileInATooltip) {
    const std::string path = MakeFolder("long");
    const std::vector<std::string> names = {"a-rather-long-name.bmp", "new\nline.bmp",
                                            "日本語の画像ファイルです.bmp"};
    // A line break in a name shows as a mark, as in the file list.
    const std::vector<std::string> shown = {names[0], "new\uFFFDline.bmp", names[2]};
    for (const auto& name : names) testsupport::WritePicture(HostC("long") / name, 8, 8);
    StartProgram();
    main().Dir.SetPath(path);
    PressShow();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(main().Command1(i).Widget()->toolTip().toStdString(), shown[i]);
    }
}

TEST(ShortName, KeepsTenCharactersAndCutsLongerNames) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"a.bmp", "a.bmp"},
        {"abcdef.bmp", "abcdef.bmp"},      // 10: whole
        {"abcdefg.bmp", "abcdefg.bm..."},  // 11: ten and "..."
        {"holiday-2024.jpeg", "holiday-20..."},
        {"写真あいうえ.jpg", "写真あいうえ.jpg"},        // 10 characters of the platform's text
        {"写真あいうえお.jpg", "写真あいうえお.jp..."},  // 11
    };
    for (const auto& c : cases) EXPECT_EQ(thumbs::ShortName(c.name), c.shown) << c.name;
}

TEST_F(GridTest, AThumbnailClickOpensItsFileInTheViewerCentred) {
    OpenFolderOf(12);
    PressShow();
    main().VScroll1.SetValue(2);
    main().Command1(3).Press();
    EXPECT_EQ(main().File.ListIndex(), 7);
    ASSERT_TRUE(viewer().Visible());
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 20 + 4 * 7);
    EXPECT_EQ(viewer().Picture1.Left(), (viewer().InnerWidth() - (20 + 4 * 7)) / 2);
    EXPECT_EQ(viewer().Picture1.Top(), (viewer().InnerHeight() - (10 + 2 * 7)) / 2);
    EXPECT_EQ(toolkit::ScreenMousePointer(), toolkit::MousePointer::Default);

    // The thumbnail of the file already selected opens it again.
    viewer().Form_Click();
    ASSERT_FALSE(viewer().Visible());
    main().Command1(3).Press();
    EXPECT_TRUE(viewer().Visible());
}

}  // namespace
