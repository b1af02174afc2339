#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/permissions.h"
#include "toolkit/window/form.h"
#include "toolkit/window/lists.h"
#include "toolkit/window/widgets.h"

namespace fs = std::filesystem;

namespace {

using toolkit::Twips;

// A folder that is there but cannot be read (mode 000) is entered, says why in the message box
// the drive change gives, and is read anew each time it is entered: its subfolders and files
// show again once it can be read.
TEST(FolderListTest, AnUnreadableFolderSaysWhyAndIsReadAnewEachTimeItIsEntered) {
    testsupport::TestDrives drives;
    toolkit::Form form{{"test", toolkit::BorderStyle::FixedSingle, 6000, 6000}};
    fs::create_directories(drives.C() / "locked" / "inside");
    testsupport::WriteBytes(drives.C() / "locked" / "a.bmp", "x");
    toolkit::FolderList dir(form, Twips{0, 0, 1935, 1560});
    toolkit::FileList file(form, Twips{0, 1600, 1935, 1560});
    int changes = 0;
    dir.OnChange = [&] {
        ++changes;
        file.SetPath(dir.Path());
    };
    form.Show();
    auto* tree = static_cast<QTreeWidget*>(dir.Widget());
    // Counts below the current item, which is the entered folder, so "inside" makes it 1 when the
    // folder can be read.
    const auto subfolders = [&] { return tree->currentItem()->childCount(); };
    const auto choose = [&] {
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Return);  // the folder shown, chosen again
    };
    testsupport::ObeyPermissions obey;
    const struct {
        const char* step;
        bool readable;
        bool byKeys;
    } steps[] = {
        {"entered from code", false, false},
        {"chosen again, readable now", true, true},
        {"chosen again, unreadable again", false, true},
        {"entered from code, readable", true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        fs::permissions(drives.C() / "locked", s.readable ? fs::perms::owner_all : fs::perms::none);
        testsupport::MessageBoxes boxes;
        const int before = changes;
        if (s.byKeys) {
            choose();
        } else {
            // Setting the folder already shown raises no Change, so code has to leave it and come
            // back. That can raise Change more than once, which is why the count is only checked
            // to have grown.
            dir.SetPath("C:\\");
            dir.SetPath("C:\\locked");
        }
        // The folder is entered even when it cannot be read: the path moves there and both lists
        // are empty.
        EXPECT_EQ(dir.Path(), "C:\\locked");
        EXPECT_GT(changes, before);
        if (s.readable) {
            EXPECT_TRUE(boxes.All().empty());
            EXPECT_EQ(subfolders(), 1);
            EXPECT_EQ(file.ListCount(), 1);
        } else {
            ASSERT_EQ(boxes.All().size(), 1u);
            EXPECT_EQ(boxes.All()[0].text, "エラー\r\nアクセスが拒否されました。");
            EXPECT_TRUE(boxes.All()[0].critical);
            EXPECT_EQ(subfolders(), 0);
            EXPECT_EQ(file.ListCount(), 0);
        }
    }
    fs::permissions(drives.C() / "locked", fs::perms::owner_all);
}

// Below the last entry there is nothing to choose: a click there takes the focus and leaves the
// folder shown selected, as on Windows, and choosing nothing raises no Change.
TEST(FolderListTest, AClickBelowTheLastEntryKeepsTheFolderShownSelected) {
    testsupport::TestDrives drives;
    toolkit::Form form{{"test", toolkit::BorderStyle::FixedSingle, 6000, 6000}};
    fs::create_directories(drives.C() / "only");
    toolkit::FolderList dir(form, Twips{0, 0, 1935, 1560});
    toolkit::CommandButton other(form, Twips{2000, 0, 1000, 375}, "other");
    int changes = 0;
    dir.OnChange = [&] { ++changes; };
    form.Show();
    ASSERT_TRUE(testsupport::Activate(form.Window()));
    other.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return other.HasFocus(); }));
    auto* tree = static_cast<QTreeWidget*>(dir.Widget());
    QTreeWidgetItem* shown = tree->currentItem();
    ASSERT_NE(shown, nullptr);
    const QPoint below(10, tree->viewport()->height() - 5);
    ASSERT_EQ(tree->itemAt(below), nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, below);
    EXPECT_TRUE(dir.HasFocus());
    EXPECT_EQ(tree->currentItem(), shown);
    EXPECT_TRUE(shown->isSelected());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dir.Path(), "C:\\");
}

}  // namespace
