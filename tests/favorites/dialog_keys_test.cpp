#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "favorites_fixture.h"

namespace {

class DialogKeysTest : public testsupport::FavoritesTest {};

// The dialog by the keyboard alone: Tab to a button and Enter presses it; its mnemonics too.
TEST_F(DialogKeysTest, EnterAndTheMnemonicsPressTheDialogsButtons) {
    testsupport::WriteBytes(AddDat(), "C:\\a\r\nC:\\b\r\n");
    StartProgram();
    WithDialog([](favorites::frmAddDelete& d) {
        ASSERT_TRUE(testsupport::Activate(d.Window()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return d.List1.HasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(d.Command1.HasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // check all
        EXPECT_TRUE(d.List1.Checked(0));
        EXPECT_TRUE(d.List1.Checked(1));
        ASSERT_TRUE(d.cmdOK.Enabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    });
    EXPECT_TRUE(Favorites().empty());
}

}  // namespace
