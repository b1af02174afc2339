#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "favorites_fixture.h"
#include "toolkit/host/drives.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::ReadBytes;
using Texts = std::vector<std::string>;

namespace {

class PulledStickTest : public testsupport::FavoritesTest {
  protected:
    QTreeWidget* Tree() { return static_cast<QTreeWidget*>(main().Dir.Widget()); }
    // The drive list read the volumes again after the stick was pulled: D: has left the table.
    void PullTheStick() {
        toolkit::DriveTable table;
        table.Add('C', drives_.C());
        table.SetStartFolder("C:\\");
        toolkit::InstallDriveTable(table);
    }
};

// A folder on a stick that was pulled: entering a folder in the folder list, or choosing the one
// shown, tells that the drive is not ready, and both lists show nothing; the program goes on,
// another drive can be picked, and the favorites are saved at shutdown.
TEST_F(PulledStickTest, EnteringAFolderOfAPulledStickSaysSoAndTheProgramGoesOn) {
    const struct {
        const char* how;
        bool doubleClick;
        int row;  // 0: the folder shown, 1: the subfolder below it
    } cases[] = {
        {"Enter on the folder shown", false, 0},
        {"a double-click on the folder shown", true, 0},
        {"Enter on a subfolder", false, 1},
        {"a double-click on a subfolder", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::create_directories(drives_.D() / "pics" / "more");
        testsupport::WritePicture(drives_.D() / "pics" / "a.bmp", 4, 4);
        StartProgram();
        const std::string folder = MakeFolder("Photos");
        Register(folder);
        main().Drive.SetDrive("D:");
        main().Dir.SetPath("D:\\pics");
        ASSERT_EQ(main().File.ListCount(), 1);
        PullTheStick();

        QTreeWidget* tree = Tree();
        QTreeWidgetItem* item = tree->currentItem();
        ASSERT_NE(item, nullptr);
        if (c.row == 1) item = item->child(0);
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        MessageBoxes boxes;
        if (c.doubleClick) {
            ASSERT_TRUE(testsupport::WaitUntil([&] {
                return tree->viewport()->rect().contains(tree->visualItemRect(item).center());
            }));
            const QPoint at = tree->visualItemRect(item).center();
            // As a mouse sends it: a click, then the second press as a double-click.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(tree, Qt::Key_Return);
        }
        ASSERT_EQ(boxes.All().size(), 1u);
        EXPECT_EQ(boxes.All()[0].text, "エラー\r\nデバイスが準備されていません。");
        EXPECT_TRUE(boxes.All()[0].critical);
        EXPECT_EQ(tree->topLevelItemCount(), 0) << "the folder list shows nothing";
        EXPECT_EQ(main().File.ListCount(), 0);
        EXPECT_EQ(main().Label1.Caption(), "0");
        EXPECT_FALSE(main().cmdShow.Enabled());

        main().Drive.SetDrive("C:");
        main().Dir.SetPath(folder);
        EXPECT_EQ(main().Dir.Path(), folder);
        EXPECT_GT(tree->topLevelItemCount(), 0);
        main().Unload();
        EXPECT_EQ(ReadBytes(AddDat()), "C:\\Photos\r\n");
        EXPECT_EQ(boxes.All().size(), 1u);
        program_.reset();
        fs::remove(AddDat());
        toolkit::DriveTable table;
        table.Add('C', drives_.C());
        table.Add('D', drives_.D());
        table.SetStartFolder("C:\\");
        toolkit::InstallDriveTable(table);
    }
}

}  // namespace
