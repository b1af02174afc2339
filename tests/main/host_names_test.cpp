#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "support/permissions.h"
#include "support/program_fixture.h"
#include "thumbs/draw_thumbnail.h"

namespace fs = std::filesystem;

namespace {

// Names as a disk from an old Windows system brings them: code page 932, not UTF-8.
const std::string kPictures = "\x89\xe6\x91\x9c";                     // 画像
const std::string kPicture = "\x8e\xca\x90\x5e\x82\xcc\x8a\x47.bmp";  // 写真の絵.bmp

// The fixture writer goes through Qt, which takes names as UTF-8: write, then rename.
void WriteSolidAs(const fs::path& path, int width, int height, unsigned int rgb) {
    const fs::path written =
        fs::temp_directory_path() / ("orvindel-" + std::to_string(getpid()) + ".bmp");
    testsupport::WriteSolidPicture(written, width, height, rgb);
    fs::rename(written, path);
}

class HostNamesTest : public testsupport::ProgramTest {
  protected:
    // C:\画像 with one 40 x 20 picture in it, entered from C:\ by the keyboard as a user does.
    void EnterByKeyboard() {
        fs::create_directory(HostC(kPictures));
        WriteSolidAs(HostC(kPictures) / kPicture, 40, 20, 0xC02010);
        StartProgram();
        ASSERT_TRUE(testsupport::Activate(main().Window()));
        main().Dir.SetFocus();
        auto* tree = static_cast<QTreeWidget*>(main().Dir.Widget());
        const auto found = tree->findItems("画像", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        tree->setCurrentItem(found[0]);
        QTest::keyClick(main().Dir.Widget(), Qt::Key_Return);
    }
};

TEST_F(HostNamesTest, AFolderAndAFileNamedInCodePage932AreEnteredShownAndOpened) {
    EnterByKeyboard();
    ASSERT_EQ(main().Dir.Path(), "C:\\" + kPictures);
    ASSERT_EQ(main().File.ListCount(), 1);
    EXPECT_EQ(main().File.List(0), kPicture);
    EXPECT_EQ(main().Label1.Caption(), "1");

    main().File.SetListIndex(0);
    ASSERT_TRUE(viewer().Visible());
    EXPECT_EQ(viewer().Picture1.GetPicture().Width(), 40);
    EXPECT_EQ(viewer().Picture1.GetPicture().Height(), 20);
    viewer().Form_Click();

    // The build run draws it as every other file, and the button shows its name as it reads.
    main().cmdShow.Press();
    ASSERT_EQ(program().module().intThumbCount, 1);
    const QImage thumbnail = main().ImageList1.ListImages.Item(1).Pixels();
    EXPECT_EQ(thumbnail.pixelColor(35, 35), QColor(0xC0, 0x20, 0x10));
    EXPECT_EQ(main().Command1(0).Widget()->toolTip().toStdString(), "写真の絵.bmp");
}

TEST_F(HostNamesTest, DrawThumbnailDrawsAFileNamedInCodePage932) {
    fs::create_directory(HostC(kPictures));
    WriteSolidAs(HostC(kPictures) / kPicture, 40, 40, 0x2040C0);
    StartProgram();
    thumbs::DrawThumbnail(main().Picture3, main().Picture2, "C:\\" + kPictures + "\\" + kPicture);
    EXPECT_EQ(main().Picture3.Image().Pixels().pixelColor(35, 35), QColor(0x20, 0x40, 0xC0));
}

// It registers as the name the lists show, and add.dat gets exactly its bytes again.
TEST_F(HostNamesTest, SuchAFolderRegistersAsAFavoriteWithItsOwnBytes) {
    EnterByKeyboard();
    ASSERT_EQ(main().Dir.Path(), "C:\\" + kPictures);
    testsupport::MessageBoxes boxes;
    main().mnuBookMark_Add.Choose();
    EXPECT_TRUE(boxes.All().empty());
    ASSERT_EQ(program().module().colBookMark.Count(), 1);
    EXPECT_EQ(program().module().colBookMark.Item(1), "C:\\画像");
    EXPECT_EQ(testsupport::ReadBytes(HostC("add.dat")), "C:\\" + kPictures + "\r\n");
}

TEST_F(HostNamesTest, TheFolderShownChosenAgainOnceUnreadableListsNothingAndSaysWhy) {
    const std::string path = MakeFolder("locked");
    testsupport::WritePicture(HostC("locked") / "a.bmp", 4, 4);
    StartProgram();
    main().Dir.SetPath(path);
    ASSERT_EQ(main().Label1.Caption(), "1");
    ASSERT_TRUE(testsupport::Activate(main().Window()));
    main().Dir.SetFocus();
    fs::permissions(HostC("locked"), fs::perms::none);
    // Even as root: this thread gives up the right to read what it may not.
    testsupport::ObeyPermissions obey;
    // Enter on the folder shown, the one the list has selected; the message says why.
    testsupport::MessageBoxes boxes;
    QTest::keyClick(main().Dir.Widget(), Qt::Key_Return);
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text, "エラー\r\nアクセスが拒否されました。");
    EXPECT_TRUE(boxes.All()[0].critical);
    EXPECT_EQ(main().Dir.Path(), path);
    EXPECT_EQ(main().File.ListCount(), 0);
    EXPECT_EQ(main().Label1.Caption(), "0");
    EXPECT_FALSE(main().cmdShow.Enabled());
}

}  // namespace
