#include <QTest>
#include <QWidget>
#include <filesystem>

#include "support/program_fixture.h"
#include "toolkit/host/drives.h"
#include "toolkit/host/error.h"
#include "toolkit/window/application.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::WritePicture;

namespace {

class MainWindowTest : public testsupport::ProgramTest {};

// Twelve pictures of every listed kind and case, three other files, one hidden picture.
void FillTwelvePictures(const fs::path& folder) {
    // The mixed case matters as much as the kinds: B.BMP and g.JpEg must count just like a.bmp.
    const char* names[] = {"a.bmp",  "B.BMP", "c.gif", "d.jpg", "E.JPG", "f.jpeg",
                           "g.JpEg", "h.ico", "i.cur", "j.bmp", "k.gif", "l.jpg"};
    // One byte that is no picture is enough, since the twelve are to be listed by their names and
    // not by what they hold.
    for (const char* name : names) testsupport::WriteBytes(folder / name, "x");
    testsupport::WriteBytes(folder / "notes.txt", "x");
    testsupport::WriteBytes(folder / "m.png", "x");
    // A bare bmp has no dot and so no extension; a check of the last three letters alone would
    // count it.
    testsupport::WriteBytes(folder / "bmp", "x");
    testsupport::WriteBytes(folder / ".hidden.bmp", "x");
    // A folder whose name ends like a picture's must stay out of the count too.
    fs::create_directory(folder / "sub.jpg");
}

// One program goes through all the folders in turn, so going from twelve to empty also shows that
// the count, the button and the colour go back.
TEST_F(MainWindowTest, FolderChangeCountsOnlyPicturesAndSetsShowAndProgressColour) {
    StartProgram();
    struct Case {
        const char* folder;
        // A plain function pointer takes both the named function and the lambdas, as these capture
        // nothing.
        void (*fill)(const fs::path&);
        const char* count;
        bool showEnabled;
        toolkit::Color progressColour;
    } cases[] = {
        {"twelve", FillTwelvePictures, "12", true, toolkit::colors::kWindowBackground},
        {"empty", [](const fs::path&) {}, "0", false, toolkit::colors::kButtonFace},
        {"png-only",
         [](const fs::path& f) {
             // These are real, readable pictures, so a count of 0 comes from their kind and not
             // from a failure to load them.
             WritePicture(f / "a.png", 4, 4, "png");
             WritePicture(f / "b.PNG", 4, 4, "png");
         },
         "0", false, toolkit::colors::kButtonFace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string path = MakeFolder(c.folder);
        // The files must be there before SetPath, because the count is taken when the folder
        // changes.
        c.fill(HostC(c.folder));
        main().Dir.SetPath(path);
        EXPECT_EQ(main().File.Path(), path);
        EXPECT_EQ(main().Label1.Caption(), c.count);
        EXPECT_EQ(main().cmdShow.Enabled(), c.showEnabled);
        EXPECT_EQ(main().Picture4.BackColor(), c.progressColour);
        EXPECT_FALSE(main().cmdCancel.Enabled());
    }
}

// With case ignored, A.gif and a2.bmp first differ at their second character, where the dot (0x2E)
// comes before the 2 (0x32).
TEST_F(MainWindowTest, FileListIsSortedByNameWithCaseIgnored) {
    const std::string path = MakeFolder("sorted");
    for (const char* name : {"b.jpg", "A.gif", "c.BMP", "a2.bmp"}) {
        testsupport::WriteBytes(HostC("sorted") / name, "x");
    }
    StartProgram();
    main().Dir.SetPath(path);
    ASSERT_EQ(main().File.ListCount(), 4);
    EXPECT_EQ(main().File.List(0), "A.gif");
    EXPECT_EQ(main().File.List(1), "a2.bmp");
    EXPECT_EQ(main().File.List(2), "b.jpg");
    EXPECT_EQ(main().File.List(3), "c.BMP");
}

TEST_F(MainWindowTest, StartUpShowsTheStartFolderCountedAndTheGridEmpty) {
    // The fixture's start folder is C:\, so these files have to lie in its root before the program
    // starts.
    FillTwelvePictures(drives_.C());
    StartProgram();
    EXPECT_TRUE(main().Visible());
    EXPECT_EQ(main().Caption(), "Orvindel");
    EXPECT_EQ(main().Dir.Path(), "C:\\");
    EXPECT_EQ(main().Label1.Caption(), "12");
    EXPECT_TRUE(main().cmdShow.Enabled());
    EXPECT_FALSE(main().cmdCancel.Enabled());
    EXPECT_FALSE(main().VScroll1.Enabled());
    EXPECT_EQ(program().module().strDrive, "C:");
    // The thumbnail buttons run from 0 to 5, and 5 is the index of the last.
    EXPECT_EQ(program().module().intLastButton, 5);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(main().Command1(i).Visible()) << i;
    EXPECT_FALSE(viewer().Visible());
    // The viewer is loaded at start but not shown, which lets its size be checked while it is
    // hidden.
    EXPECT_TRUE(viewer().Loaded());
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so an inner width of 1920 pixels would
    // match a screen of 28800 twips.
    EXPECT_EQ(viewer().InnerWidth() * 15, toolkit::ScreenWidthTwips());
    EXPECT_EQ(viewer().InnerHeight() * 15, toolkit::ScreenHeightTwips());
}

TEST_F(MainWindowTest, StartUpInAnEmptyFolderDisablesShow) {
    StartProgram();
    EXPECT_EQ(main().Label1.Caption(), "0");
    EXPECT_FALSE(main().cmdShow.Enabled());
    EXPECT_EQ(main().Picture4.BackColor(), toolkit::colors::kButtonFace);
}

// Its places and sizes are in the one table of every window's (tests/app/layout_test.cpp).
TEST_F(MainWindowTest, ShowsItsCaptionsAndStartingStates) {
    StartProgram();
    EXPECT_FALSE(main().Picture3.Visible());
    EXPECT_FALSE(main().Picture2.Visible());
    EXPECT_EQ(main().cmdShow.Caption(), "表示(&V)");
    EXPECT_EQ(main().cmdCancel.Caption(), "中止(&S)");
    EXPECT_EQ(main().mnuBookMark.Caption(), "お気に入り(&X)");
    EXPECT_EQ(main().mnuHelp.Caption(), "ヘルプ(&H)");
    EXPECT_FALSE(main().mnuBookMark_Del.Enabled());
    EXPECT_FALSE(main().mnuBookMark_Fold[0].Visible());
}

TEST_F(MainWindowTest, ADriveWithoutMediumShowsTheErrorAndReturnsToTheLastGoodDrive) {
    StartProgram();
    const std::string folder = MakeFolder("kept");
    // A folder below the root tells a return to the folder last shown from a plain return to C:\.
    main().Dir.SetPath(folder);
    // The list is read right after SetDrive with no wait in between, so the box has to be recorded
    // and accepted while SetDrive is still running.
    MessageBoxes boxes;
    main().Drive.SetDrive("E:");
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text, "エラー\r\nデバイスが準備されていません。");
    EXPECT_EQ(boxes.All()[0].title, "Orvindel");
    EXPECT_TRUE(boxes.All()[0].critical);
    EXPECT_EQ(main().Drive.Drive(), "C:");
    EXPECT_EQ(program().module().strDrive, "C:");
    // The nested change entered C: again, at the folder last shown there.
    EXPECT_EQ(main().Dir.Path(), folder);
}

// A share that did not answer when the drives were read: its folder is there, but the drive
// change learns from the table alone that it is not ready, and never waits on the share.
TEST_F(MainWindowTest, ADriveWhoseVolumeDidNotAnswerIsNotReadyAndTheLastGoodDriveComesBack) {
    fs::create_directories(drives_.C() / "share");
    // This table takes the place of the fixture's own and has to be installed before StartProgram,
    // so that the program starts with F: among its drives.
    toolkit::DriveTable table;
    table.Add('C', drives_.C());
    table.Add('D', drives_.D());
    // The last argument marks the volume as not ready although its folder exists, so looking for
    // the folder would give the wrong answer.
    table.Add('F', drives_.C() / "share", "", false);
    table.SetStartFolder("C:\\");
    toolkit::InstallDriveTable(table);
    StartProgram();
    const std::string folder = MakeFolder("kept");
    main().Dir.SetPath(folder);
    MessageBoxes boxes;
    main().Drive.SetDrive("F:");
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text, "エラー\r\nデバイスが準備されていません。");
    EXPECT_EQ(main().Drive.Drive(), "C:");
    EXPECT_EQ(program().module().strDrive, "C:");
    EXPECT_EQ(main().Dir.Path(), folder);
}

TEST_F(MainWindowTest, AGoodDriveChangeMovesTheFolderListAndRemembersTheDrive) {
    testsupport::WriteBytes(drives_.D() / "x.bmp", "x");
    StartProgram();
    // The letter is given in lower case on purpose: the control and strDrive both report it as D:.
    main().Drive.SetDrive("d:");
    EXPECT_EQ(main().Drive.Drive(), "D:");
    EXPECT_EQ(main().Dir.Path(), "D:\\");
    EXPECT_EQ(main().Label1.Caption(), "1");
    EXPECT_EQ(program().module().strDrive, "D:");
}

// E: fails with the first message, the revert to D: fails with the second, and there it must end:
// another revert would go to D: again, without end.
TEST_F(MainWindowTest, WhenTheLastGoodDriveIsGoneTooTheRevertStopsAfterTheSecondMessage) {
    StartProgram();
    main().Drive.SetDrive("D:");
    ASSERT_EQ(program().module().strDrive, "D:");
    const fs::path away = drives_.D().string() + "-away";
    fs::rename(drives_.D(), away);
    MessageBoxes boxes;
    main().Drive.SetDrive("E:");
    // The folder gets its name back before anything is checked, because the fixture deletes it by
    // that path and would leave the renamed one behind.
    fs::rename(away, drives_.D());
    EXPECT_EQ(boxes.All().size(), 2u);
    EXPECT_EQ(main().Drive.Drive(), "D:");
    EXPECT_EQ(program().module().strDrive, "D:");
    // The lists still work: the user can pick a drive again.
    main().Drive.SetDrive("C:");
    EXPECT_EQ(main().Dir.Path(), "C:\\");
}

TEST_F(MainWindowTest, AFolderChangeAfterThumbnailsEmptiesTheGrid) {
    StartProgram();
    const std::string first = MakeFolder("first");
    WritePicture(HostC("first") / "a.bmp", 8, 8);
    const std::string second = MakeFolder("second");
    WritePicture(HostC("second") / "b.bmp", 8, 8);
    main().Dir.SetPath(first);
    // As a finished build leaves it.
    main().ImageList1.ListImages.Add(main().Picture3.Image());
    for (int i = 0; i < 6; ++i) {
        main().Command1(i).SetPicture(main().Picture3.Image());
        main().Command1(i).SetCaption("a.bmp");
        main().Command1(i).SetVisible(true);
    }
    // The maximum goes first so that the value 1 lies within the range when it is set.
    main().VScroll1.SetMax(2);
    main().VScroll1.SetValue(1);
    main().VScroll1.SetEnabled(true);
    // The value 1, the maximum 2 and this 7 are all different from zero, so a reset of any of them
    // would show in the checks below.
    program().module().intThumbCount = 7;

    main().Dir.SetPath(second);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(main().Command1(i).Visible());
        // Hiding a button is not enough: its picture and caption must go as well, or they would
        // come back when it is next shown.
        EXPECT_TRUE(main().Command1(i).GetPicture().IsEmpty());
        EXPECT_EQ(main().Command1(i).Caption(), "");
    }
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 0);
    EXPECT_FALSE(main().VScroll1.Enabled());
    // Value, maximum and the count stay for the next build to set.
    EXPECT_EQ(main().VScroll1.Value(), 1);
    EXPECT_EQ(main().VScroll1.Max(), 2);
    EXPECT_EQ(program().module().intThumbCount, 7);
    EXPECT_EQ(main().Label1.Caption(), "1");
}

TEST_F(MainWindowTest, AFolderThatCannotBeReadListsNothing) {
    StartProgram();
    const std::string path = MakeFolder("locked");
    WritePicture(HostC("locked") / "a.bmp", 4, 4);
    main().Dir.SetPath(path);
    // The picture is counted once while the folder can be read, so that the later 0 can only come
    // from losing it.
    ASSERT_EQ(main().Label1.Caption(), "1");
    fs::permissions(HostC("locked"), fs::perms::none);
    if (geteuid() == 0) {
        // root reads it anyway; what is left to show is a folder removed since it was chosen.
        fs::permissions(HostC("locked"), fs::perms::owner_all);
        fs::remove_all(HostC("locked"));
    }
    // The folder is already the current one, so the handler is called directly to have it read
    // again.
    main().Dir.OnChange();
    EXPECT_EQ(main().File.ListCount(), 0);
    EXPECT_EQ(main().Label1.Caption(), "0");
    EXPECT_FALSE(main().cmdShow.Enabled());
}

TEST_F(MainWindowTest, EnteringAFolderRemovedSinceItWasListedSaysSoAndKeepsTheFolder) {
    StartProgram();
    const std::string gone = MakeFolder("gone");
    main().Dir.SetPath("C:\\");
    fs::remove(HostC("gone"));
    MessageBoxes boxes;
    // The failure reaches the caller as a toolkit::Error, and the list must still stand at the
    // folder it had before.
    EXPECT_THROW(main().Dir.SetPath(gone), toolkit::Error);
    EXPECT_EQ(main().Dir.Path(), "C:\\");
}

TEST_F(MainWindowTest, ClosingTheMainWindowUnloadsEveryWindowAndEndsTheLoop) {
    StartProgram();
    // The viewer is shown first so that closing the main window has an open window to take down
    // with it.
    viewer().Show();
    ASSERT_TRUE(viewer().Visible());
    // Closing goes through the Qt window, as it does when the user closes it, and not through a
    // call to unload the form.
    main().Window()->close();
    EXPECT_FALSE(main().Loaded());
    EXPECT_FALSE(viewer().Loaded());
    EXPECT_FALSE(viewer().Visible());
    EXPECT_FALSE(main().Visible());
}

}  // namespace
