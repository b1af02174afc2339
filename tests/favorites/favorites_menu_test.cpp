#include <QAction>
#include <filesystem>
#include <string>
#include <vector>

#include "favorites_fixture.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class FavoritesMenuTest : public testsupport::FavoritesTest {};

const char* const kAlreadyRegistered = "既にフォルダのパスが登録されています";
const char* const kNoSuchPath = "パスが存在しません。";

// The critical "no such path" message, once, and nothing else.
void ExpectNoSuchPathOnly(const MessageBoxes& boxes) {
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_EQ(boxes.All()[0].text, kNoSuchPath);
    EXPECT_TRUE(boxes.All()[0].critical);
    EXPECT_EQ(boxes.All()[0].title, "Orvindel");
}

TEST_F(FavoritesMenuTest, TheDeleteItemIsEnabledOnlyWhileFavoritesExist) {
    StartProgram();
    EXPECT_FALSE(DeleteEnabledWhenOpened());
    Register("Photos");
    EXPECT_TRUE(DeleteEnabledWhenOpened());
    WithDialog([](favorites::frmAddDelete& d) {
        d.Command1.Press();
        d.cmdOK.Press();
    });
    EXPECT_EQ(colBookMark().Count(), 0);
    EXPECT_FALSE(DeleteEnabledWhenOpened());
}

TEST_F(FavoritesMenuTest, ThreeRegistrationsBecomeItemsOneToThreeInOrder) {
    StartProgram();
    EXPECT_EQ(main().mnuBookMark_Add.Caption(), "このフォルダのパスを登録(&A)");
    EXPECT_EQ(main().mnuBookMark_Del.Caption(), "フォルダのパスを削除(&D)...");
    MessageBoxes boxes;
    Register("zebra");
    Register("Alpha");
    Register("D:\\");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\zebra", "C:\\Alpha", "D:\\"}));
    EXPECT_TRUE(boxes.All().empty());
}

TEST_F(FavoritesMenuTest, RegisteringAgainOrByCaseVariantWarnsAndAddsNothing) {
    StartProgram();
    Register("Photos");
    Register("ｐｉｃｓ");
    // Other folders on this host, yet the same keys.
    fs::create_directories(HostC("PHOTOS"));
    fs::create_directories(HostC("ＰＩＣＳ"));
    for (const char* again : {"C:\\Photos", "C:\\PHOTOS", "C:\\ｐｉｃｓ", "C:\\ＰＩＣＳ"}) {
        SCOPED_TRACE(again);
        MessageBoxes boxes;
        main().Dir.SetPath(again);
        main().mnuBookMark_Add.Choose();
        ASSERT_EQ(boxes.All().size(), 1u);
        EXPECT_EQ(boxes.All()[0].text, kAlreadyRegistered);
        EXPECT_TRUE(boxes.All()[0].warning);
        EXPECT_EQ(boxes.All()[0].title, "Orvindel");
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\Photos", "C:\\ｐｉｃｓ"}));
    }
}

// add.dat is code page 932, a path a line: a folder it cannot hold (a character without a code,
// a line break that would read back as two favorites) is not registered, and the warning names
// the reason.
TEST_F(FavoritesMenuTest, AFolderAddDatCannotHoldIsNotRegisteredAndTheWarningSaysWhy) {
    StartProgram();
    Register("Photos");
    for (const auto& [name, why] :
         std::vector<std::pair<std::string, std::string>>{{"Café", "「é」"},
                                                          {"¥100", "「¥」"},
                                                          {"한국어", "「한」「국」「어」"},
                                                          {"two\nlines", "改行"},
                                                          {"carriage\rreturn", "改行"},
                                                          {"both\r\n", "改行"}}) {
        SCOPED_TRACE(name);
        MessageBoxes boxes;
        Register(name);
        ASSERT_EQ(boxes.All().size(), 1u);
        EXPECT_TRUE(boxes.All()[0].warning);
        EXPECT_NE(boxes.All()[0].text.find("登録できません"), std::string::npos);
        EXPECT_NE(boxes.All()[0].text.find(why), std::string::npos) << boxes.All()[0].text;
        EXPECT_EQ(MenuCaptions(), Texts{"C:\\Photos"});
    }
    main().Unload();
    EXPECT_EQ(testsupport::ReadBytes(AddDat()), "C:\\Photos\r\n");
}

// A favorite's item reads as its path: an "&" in a folder name is shown, not taken as the mark
// of an access key, and the jump still goes to that folder.
TEST_F(FavoritesMenuTest, AnAmpersandInAFavoriteIsShownAsItIs) {
    StartProgram();
    Register("R&D");
    Register("Tom & Jerry");
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\R&D", "C:\\Tom & Jerry"}));
    // What the menu draws: its text without the access-key marks.
    EXPECT_EQ(main().mnuBookMark_Fold[1].Action()->iconText().toStdString(), "C:\\R&D");
    EXPECT_EQ(main().mnuBookMark_Fold[2].Action()->iconText().toStdString(), "C:\\Tom & Jerry");
    main().Dir.SetPath("C:\\");
    main().mnuBookMark_Fold[1].Choose();
    EXPECT_EQ(main().Dir.Path(), "C:\\R&D");
    main().Unload();
    EXPECT_EQ(testsupport::ReadBytes(AddDat()), "C:\\R&D\r\nC:\\Tom & Jerry\r\n");
}

TEST_F(FavoritesMenuTest, JumpingSetsTheDriveListAndThenTheFolderList) {
    fs::create_directories(drives_.D() / "pics");
    testsupport::WritePicture(drives_.D() / "pics" / "a.bmp", 4, 4);
    StartProgram();
    Register("D:\\pics");
    Register("here");
    Register("there");
    main().Dir.SetPath("C:\\");
    ASSERT_EQ(main().Drive.Drive(), "C:");
    struct Case {
        int item;
        const char* drive;
        const char* folder;
        const char* count;
    } cases[] = {
        {1, "D:", "D:\\pics", "1"},   // another drive
        {3, "C:", "C:\\there", "0"},  // back to C:
        {2, "C:", "C:\\here", "0"},   // the same drive: it stays
    };
    MessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        main().mnuBookMark_Fold[c.item].Choose();
        EXPECT_EQ(main().Drive.Drive(), c.drive);
        EXPECT_EQ(main().Dir.Path(), c.folder);
        EXPECT_EQ(main().File.Path(), c.folder);
        EXPECT_EQ(main().Label1.Caption(), c.count);
    }
    EXPECT_TRUE(boxes.All().empty());
}

TEST_F(FavoritesMenuTest, TheDriveListGetsTheTextUpToTheFirstColon) {
    fs::create_directories(drives_.D() / "a:b");
    WriteBytes(AddDat(), "d:\\a:b\r\n");
    StartProgram();
    main().mnuBookMark_Fold[1].Choose();
    EXPECT_EQ(main().Drive.Drive(), "D:");
    EXPECT_EQ(main().Dir.Path(), "D:\\a:b");
}

TEST_F(FavoritesMenuTest, ATextWithoutAColonSaysThePathDoesNotExist) {
    WriteBytes(AddDat(), "\\\\server\\share\r\n");
    const std::string start = MakeFolder("start");
    StartProgram();
    main().Dir.SetPath(start);
    MessageBoxes boxes;
    main().mnuBookMark_Fold[1].Choose();
    ExpectNoSuchPathOnly(boxes);
    EXPECT_EQ(main().Drive.Drive(), "C:");
    EXPECT_EQ(main().Dir.Path(), start);
}

// The folder of a favorite went away; the message comes, and drive and folder lists still work.
TEST_F(FavoritesMenuTest, AFavoriteWhoseFolderIsGoneSaysThePathDoesNotExist) {
    fs::create_directories(drives_.D() / "gone");
    const std::string start = MakeFolder("start");
    const std::string later = MakeFolder("later");
    StartProgram();
    Register("gone");
    Register("D:\\gone");
    fs::remove(HostC("gone"));
    fs::remove(drives_.D() / "gone");
    struct Case {
        int item;
        const char* drive;  // where the lists are afterwards
        const char* folder;
    } cases[] = {
        {1, "C:", "C:\\start"},  // on this drive: nothing moves
        {2, "D:", "D:\\"},       // on another drive: the drive was entered, the folder not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        main().Drive.SetDrive("C:");
        main().Dir.SetPath(start);
        MessageBoxes boxes;
        main().mnuBookMark_Fold[c.item].Choose();
        ExpectNoSuchPathOnly(boxes);
        EXPECT_EQ(main().Drive.Drive(), c.drive);
        EXPECT_EQ(main().Dir.Path(), c.folder);
        EXPECT_EQ(main().File.Path(), c.folder);
        main().Drive.SetDrive("C:");
        main().Dir.SetPath(later);
        EXPECT_EQ(main().Dir.Path(), later);
        EXPECT_EQ(main().File.Path(), later);
    }
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\gone", "D:\\gone"}));
}

// Drive E: has no medium: the drive list tells of it and goes back, then the folder cannot be
// entered either.
TEST_F(FavoritesMenuTest, AFavoriteOnADriveWithoutAMediumLeavesTheListsOnTheLastGoodDrive) {
    WriteBytes(AddDat(), "E:\\pics\r\n");
    const std::string start = MakeFolder("start");
    StartProgram();
    main().Dir.SetPath(start);
    MessageBoxes boxes;
    main().mnuBookMark_Fold[1].Choose();
    ASSERT_EQ(boxes.All().size(), 2u);
    EXPECT_EQ(boxes.All()[0].text.rfind("エラー\r\n", 0), 0u);
    EXPECT_EQ(boxes.All()[1].text, kNoSuchPath);
    EXPECT_EQ(main().Drive.Drive(), "C:");
    EXPECT_TRUE(main().Dir.Path().rfind("C:\\", 0) == 0) << main().Dir.Path();
    main().Dir.SetPath(start);
    EXPECT_EQ(main().File.Path(), start);
}

}  // namespace
