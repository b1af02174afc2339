#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "favorites/frm_add_delete.h"
#include "support/program_fixture.h"
#include "toolkit/host/program_folders.h"

namespace testsupport {

// The program on test drives, its executable in C:\, so that "add.dat" is C:\add.dat wherever
// that folder or the file is writable; the user's settings folder is D:\config, and an install
// would put the program in D:\installed.
class FavoritesTest : public ProgramTest {
  protected:
    void SetUp() override {
        toolkit::InstallProgramFolders(
            {drives_.C(), {drives_.D() / "installed"}, drives_.D() / "config"});
        // An earlier test's program ended the event loop as its last form unloaded, and Qt keeps
        // that request until the next exec: modal loops and message boxes would return at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void TearDown() override {
        ProgramTest::TearDown();
        toolkit::InstallProgramFolders(toolkit::ProgramFolders::FromHost());
    }

    std::filesystem::path AddDat() const { return HostC("add.dat"); }
    std::filesystem::path UserAddDat() const { return drives_.D() / "config/orvindel/add.dat"; }
    favorites::frmAddDelete& dialog() { return program().AddDelete(); }
    toolkit::Collection& colBookMark() { return program().module().colBookMark; }

    std::vector<std::string> Favorites() { return {colBookMark().begin(), colBookMark().end()}; }

    // The captions of mnuBookMark_Fold(1) and up, after checking that exactly the items 1 to n
    // exist for n favorites, each shown with its entry's text, and item 0 hidden.
    std::vector<std::string> MenuCaptions() {
        auto& items = main().mnuBookMark_Fold;
        EXPECT_FALSE(items[0].Visible());
        EXPECT_EQ(items.UBound(), colBookMark().Count());
        std::vector<std::string> captions;
        for (int i = 1; i <= items.UBound(); ++i) {
            if (!items.IsLoaded(i)) {
                ADD_FAILURE() << "item " << i << " is missing";
                continue;
            }
            EXPECT_TRUE(items[i].Visible()) << "item " << i;
            EXPECT_EQ(items[i].Caption(), colBookMark().Item(i)) << "item " << i;
            captions.push_back(items[i].Caption());
        }
        return captions;
    }

    // Shows the folder (made under C: unless it is a full path) and chooses the register item.
    void Register(const std::string& folder) {
        const std::string path =
            folder.find(':') == std::string::npos ? MakeFolder(folder) : folder;
        main().Dir.SetPath(path);
        ASSERT_EQ(main().Dir.Path(), path);
        main().mnuBookMark_Add.Choose();
    }

    // Opens the favorites menu as the user does and closes it again; returns whether the delete
    // item was enabled while it was open.
    bool DeleteEnabledWhenOpened() {
        QMenu* menu = main().mnuBookMark.Widget();
        menu->popup(QPoint(0, 0));
        const bool enabled = main().mnuBookMark_Del.Enabled();
        menu->hide();
        return enabled;
    }

    // Chooses the delete item and runs `steps` while the modal dialog is shown; the steps end by
    // closing it, and a dialog they leave open is closed here so that the test cannot hang.
    void WithDialog(const std::function<void(favorites::frmAddDelete&)>& steps) {
        bool ran = false;
        QTimer timer;  // gone with this call, so that steps never run later by surprise
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ran = true;
            steps(dialog());
            if (dialog().Visible()) {
                ADD_FAILURE() << "the dialog is still shown";
                dialog().Hide();
            }
        });
        timer.start(0);
        EXPECT_TRUE(DeleteEnabledWhenOpened());
        main().mnuBookMark_Del.Choose();
        EXPECT_TRUE(ran) << "the dialog did not open";
        EXPECT_FALSE(dialog().Visible());
    }

    // Closes the program as the user does and starts it again on the same drives.
    void Restart() {
        main().Unload();
        program_.reset();
        StartProgram();
    }
};

}  // namespace testsupport
