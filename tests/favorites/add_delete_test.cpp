/*
 * Checks how the dialog that deletes favorites fills its list, enables OK and changes the
 * program's list and menu. Each test writes add.dat and starts the program on it through
 * StartWith, then works the dialog in a function handed to WithDialog. That function ends by
 * pressing a button or closing the window, and the favorites and menu captions are compared
 * afterwards. The dialog stays loaded between showings, so several tests show it twice to see what
 * carries over.
 */
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "favorites_fixture.h"

using testsupport::MessageBoxes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

// Adds to the favorites fixture a start from a given list and two readers of the dialog's rows.
class AddDeleteTest : public testsupport::FavoritesTest {
  protected:
    // The file is written before the program starts, because the list is read at start-up. Texts
    // go in as raw bytes while add.dat is code page 932, so they should be ASCII. The closing
    // assertion makes sure that the later checks start from exactly this list.
    void StartWith(const Texts& favorites) {
        std::string file;
        for (const auto& favorite : favorites) file += favorite + "\r\n";
        WriteBytes(AddDat(), file);
        StartProgram();
        ASSERT_EQ(Favorites(), favorites);
    }
    // Row texts from top to bottom; position i here belongs to position i in Checks.
    static Texts Items(const favorites::frmAddDelete& d) {
        Texts items;
        for (int i = 0; i < d.List1.ListCount(); ++i) items.push_back(d.List1.List(i));
        return items;
    }
    static std::vector<bool> Checks(const favorites::frmAddDelete& d) {
        std::vector<bool> checks;
        checks.reserve(d.List1.ListCount());
        for (int i = 0; i < d.List1.ListCount(); ++i) checks.push_back(d.List1.Checked(i));
        return checks;
    }
};

// Rows count from zero, so row 1 is C:\2 and row 4 is C:\5.
const Texts kFive{"C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5"};

// Its places and sizes are in the one table of every window's (tests/app/layout_test.cpp).
TEST_F(AddDeleteTest, ShowsItsCaptionsAndTakesTabInOrder) {
    StartWith({"C:\\a"});
    WithDialog([](favorites::frmAddDelete& d) {
        EXPECT_EQ(d.Caption(), "フォルダのアドレスを削除");
        EXPECT_EQ(d.Label1.Caption(),
                  "お気に入りから削除するフォルダのパスをチェックしてください。");
        EXPECT_EQ(d.Command1.Caption(), "すべてチェック(&A)");
        EXPECT_EQ(d.cmdOK.Caption(), "OK(&O)");
        EXPECT_EQ(d.cmdCancel.Caption(), "キャンセル(&C)");
        // The list has the focus, and Tab goes on to the buttons in order.
        EXPECT_EQ(d.Window()->focusWidget(), d.List1.Widget());
        // The focus chain is a ring, so the walk starts at the list and ends when it is back
        // there. Widgets that do not take Tab are passed over, which leaves the four stops in
        // their order.
        std::vector<const QWidget*> tabOrder;
        const QWidget* widget = d.List1.Widget();
        do {
            if (widget->focusPolicy() & Qt::TabFocus) tabOrder.push_back(widget);
            widget = widget->nextInFocusChain();
        } while (widget != d.List1.Widget());
        EXPECT_EQ(tabOrder, (std::vector<const QWidget*>{d.List1.Widget(), d.Command1.Widget(),
                                                         d.cmdOK.Widget(), d.cmdCancel.Widget()}));
        d.cmdCancel.Press();
    });
}

TEST_F(AddDeleteTest, CarriesTheProgramsIconInItsTitleBar) {
    StartWith({"C:\\a"});
    // Without this, two empty icons might compare equal and the test would prove nothing.
    ASSERT_FALSE(main().Icon().IsEmpty());
    EXPECT_TRUE(dialog().Icon().SameAs(main().Icon()));
}

TEST_F(AddDeleteTest, TheFirstShowingHasOKDisabledAndTheChecksMoveIt) {
    StartWith({"C:\\a", "C:\\b", "C:\\c"});
    WithDialog([](favorites::frmAddDelete& d) {
        EXPECT_EQ(Items(d), (Texts{"C:\\a", "C:\\b", "C:\\c"}));
        EXPECT_EQ(Checks(d), (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(d.cmdOK.Enabled());
        // The checked rows go from {1} to {1, 2}, then {2}, then none. OK must stay enabled while
        // one check is left, so clearing row 1 may not disable it.
        d.List1.SetChecked(1, true);
        EXPECT_TRUE(d.cmdOK.Enabled());
        d.List1.SetChecked(2, true);
        d.List1.SetChecked(1, false);
        EXPECT_TRUE(d.cmdOK.Enabled());
        d.List1.SetChecked(2, false);
        EXPECT_FALSE(d.cmdOK.Enabled());
        d.cmdCancel.Press();
    });
}

TEST_F(AddDeleteTest, CheckAllThenOKDeletesEveryFavorite) {
    StartWith({"C:\\a", "C:\\b", "C:\\c"});
    WithDialog([](favorites::frmAddDelete& d) {
        d.Command1.Press();
        EXPECT_EQ(Checks(d), (std::vector<bool>{true, true, true}));
        EXPECT_TRUE(d.cmdOK.Enabled());
        d.Command1.Press();  // all checked already: nothing changes
        EXPECT_EQ(Checks(d), (std::vector<bool>{true, true, true}));
        EXPECT_TRUE(d.cmdOK.Enabled());
        d.cmdOK.Press();
    });
    EXPECT_EQ(colBookMark().Count(), 0);
    EXPECT_TRUE(MenuCaptions().empty());
    EXPECT_FALSE(DeleteEnabledWhenOpened());
    // Unloading the main window saves the list, and an empty list is a file of no bytes.
    main().Unload();
    EXPECT_EQ(testsupport::ReadBytes(AddDat()), "");
}

TEST_F(AddDeleteTest, DeletingItemsOneAndThreeOfFiveLeavesTheOthersRenumbered) {
    StartWith(kFive);
    WithDialog([](favorites::frmAddDelete& d) {
        // Rows 1 and 3 are C:\2 and C:\4. Deleting by rising index in a shrinking list would go
        // wrong here: once C:\2 is gone, index 3 is C:\5.
        d.List1.SetChecked(1, true);
        d.List1.SetChecked(3, true);
        d.cmdOK.Press();
    });
    EXPECT_EQ(Favorites(), (Texts{"C:\\1", "C:\\3", "C:\\5"}));
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\1", "C:\\3", "C:\\5"}));
}

// Check marks end with a showing, the state of OK does not: the next showing lists every
// favorite unchecked with OK still enabled, and OK then deletes nothing.
TEST_F(AddDeleteTest, OKStaysEnabledIntoTheNextShowingAndThenDeletesNothing) {
    StartWith(kFive);
    const char* closings[] = {"OK", "Cancel"};
    // The first round deletes C:\5 through OK, the second checks C:\4 but cancels. Four favorites
    // are therefore left after the loop.
    for (const char* closing : closings) {
        SCOPED_TRACE(closing);
        WithDialog([&](favorites::frmAddDelete& d) {
            // At least one check is needed to enable OK, and the last row exists in both rounds
            // although the list is shorter in the second.
            d.List1.SetChecked(d.List1.ListCount() - 1, true);
            (std::string(closing) == "OK" ? d.cmdOK : d.cmdCancel).Press();
        });
        // Taken after the first closing, so it already lacks what OK deleted; the second showing
        // must leave exactly this.
        const Texts before = Favorites();
        WithDialog([&](favorites::frmAddDelete& d) {
            EXPECT_EQ(Items(d), before);
            EXPECT_EQ(Checks(d), std::vector<bool>(before.size(), false));
            EXPECT_TRUE(d.cmdOK.Enabled());
            d.cmdOK.Press();
        });
        EXPECT_EQ(Favorites(), before);
        EXPECT_EQ(MenuCaptions(), before);
    }
    EXPECT_EQ(Favorites(), (Texts{"C:\\1", "C:\\2", "C:\\3", "C:\\4"}));
}

TEST_F(AddDeleteTest, EscAndTheCloseBoxActAsCancel) {
    StartWith({"C:\\a", "C:\\b"});
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* what;
        void (*close)(favorites::frmAddDelete&);
    } cases[] = {
        {"Cancel", [](favorites::frmAddDelete& d) { d.cmdCancel.Press(); }},
        {"Esc",
         [](favorites::frmAddDelete& d) { QTest::keyClick(d.List1.Widget(), Qt::Key_Escape); }},
        {"close box", [](favorites::frmAddDelete& d) { d.Window()->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithDialog([&](favorites::frmAddDelete& d) {
            // With every row checked, a way of closing that acted as OK would empty the list and
            // be noticed.
            d.Command1.Press();
            c.close(d);
        });
        // Closing only hides the dialog; it stays loaded for the next showing.
        EXPECT_TRUE(dialog().Loaded());
        EXPECT_EQ(Favorites(), (Texts{"C:\\a", "C:\\b"}));
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\b"}));
    }
}

TEST_F(AddDeleteTest, TheMainWindowsShutdownUnloadsTheHiddenDialog) {
    StartWith({"C:\\a"});
    WithDialog([](favorites::frmAddDelete& d) { d.cmdCancel.Press(); });
    // Shows that the dialog was still loaded before the main window went, so the unloading below
    // is the shutdown's doing.
    ASSERT_TRUE(dialog().Loaded());
    main().Unload();
    EXPECT_FALSE(dialog().Loaded());
    EXPECT_FALSE(main().Loaded());
}

// Registered after the dialog was last shown: the next showing lists it too.
TEST_F(AddDeleteTest, EveryShowingListsTheFavoritesOfThatMoment) {
    StartWith({"C:\\a"});
    WithDialog([](favorites::frmAddDelete& d) { d.cmdCancel.Press(); });
    // The dialog is loaded but hidden at this point, so a list filled only on loading would lack
    // C:\b.
    Register("b");
    WithDialog([](favorites::frmAddDelete& d) {
        EXPECT_EQ(Items(d), (Texts{"C:\\a", "C:\\b"}));
        d.cmdCancel.Press();
    });
}

}  // namespace
