#include <QAction>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "favorites/bookmark_place.h"
#include "favorites/bookmarks.h"
#include "favorites_fixture.h"
#include "toolkit/host/program_folders.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class FavoritesMenuTest : public testsupport::FavoritesTest {};

const char* const kAlreadyRegistered = "既にフォルダのパスが登録されています";
const char* const kNoSuchPath = "パスが存在しません。";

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

// Two copies on one add.dat: whether a folder is registered is asked of the file as it is, not
// of a list another copy changed under it.
TEST_F(FavoritesMenuTest, RegisteringAsksTheListAsTheFileHoldsIt) {
    WriteBytes(AddDat(), "C:\\a\r\nC:\\x\r\n");
    MakeFolder("x");
    MakeFolder("y");
    StartProgram();
    // The other copy, with a list of its own on the same file.
    app::Program other;
    favorites::BookMarks otherList(other.module(), other.Main().mnuBookMark_Fold,
                                   favorites::PlaceBookmarks(toolkit::Folders()));
    otherList.LoadBookMarks();
    ASSERT_EQ(other.module().colBookMark.Count(), 2);
    {
        SCOPED_TRACE("the other copy deleted C:\\x, which this copy's menu still lists");
        other.module().colBookMark.Remove("C:\\x");
        otherList.SaveBookMarks();
        ASSERT_EQ(testsupport::ReadBytes(AddDat()), "C:\\a\r\n");
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\x"}));
        MessageBoxes boxes;
        Register("x");
        EXPECT_TRUE(boxes.All().empty()) << boxes.All()[0].text;
        EXPECT_EQ(testsupport::ReadBytes(AddDat()), "C:\\a\r\nC:\\x\r\n");
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\x"}));
    }
    {
        SCOPED_TRACE("the other copy registered C:\\y, which this copy's menu does not list");
        other.module().colBookMark.Add("C:\\y", "C:\\y");
        otherList.SaveBookMarks();
        ASSERT_EQ(testsupport::ReadBytes(AddDat()), "C:\\a\r\nC:\\x\r\nC:\\y\r\n");
        MessageBoxes boxes;
        Register("Y");
        ASSERT_EQ(boxes.All().size(), 1u);
        EXPECT_EQ(boxes.All()[0].text, kAlreadyRegistered);
        EXPECT_EQ(testsupport::ReadBytes(AddDat()), "C:\\a\r\nC:\\x\r\nC:\\y\r\n");
        EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\x", "C:\\y"}));
    }
    otherList.ClearBookMarkMenu();
}

// add.dat is code page 932, a path a line: a folder it cannot hold (a character without a code,
// a line break that would read back as two favorites) is not registered, and the warning names
// the reason.
TEST_F(FavoritesMenuTest, AFolderAddDatCannotHoldIsNotRegisteredAndTheWarningSaysWhy) {
    fs::create_directories(HostC("Café") / "x\xFF");
    StartProgram();
    Register("Photos");
    for (const auto& [name, why] : std::vector<std::pair<std::string, std::string>>{
             {"Café", "文字 「é」 が"},
             {"¥100", "文字 「¥」 が"},
             {"한국어", "文字 「한」「국」「어」 が"},
             {"two\nlines", "改行"},
             {"carriage\rreturn", "改行"},
             {"both\r\n", "改行"},
             // neither UTF-8 nor code page 932: a byte, not a character
             {"stray\xFF", "パスにシフト JIS としても UTF-8 としても読めないバイト 「0xFF」 が"},
             {"\x83\x74\xA0", "読めないバイト 「0xA0」 が"},
             // one name of each kind
             {"C:\\Café\\x\xFF",
              "表せない文字 「é」 と、シフト JIS としても UTF-8 としても"
              "読めないバイト 「0xFF」 が"}}) {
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

// A folder named on an old Windows disk keeps its code page 932 bytes: it registers as the name
// the lists show, add.dat gets exactly those bytes, and the jump enters it, in this run and the
// next.
TEST_F(FavoritesMenuTest, AFolderNamedInCodePage932BytesRegistersAndItsJumpWorks) {
    const std::string bytes = "\x83\x74\x83\x48\x83\x8B\x83\x5F";  // フォルダ
    fs::create_directories(HostC(bytes) / ("\x89\xE6"
                                           "\x91\x9C"));  // 画像 inside it
    fs::create_directories(HostC("UTF-8 フォルダ"));
    StartProgram();
    std::optional<MessageBoxes> boxes(std::in_place);
    Register("C:\\" + bytes);
    Register("C:\\" + bytes + "\\\x89\xE6\x91\x9C");
    Register("C:\\UTF-8 フォルダ");
    const Texts shown{"C:\\フォルダ", "C:\\フォルダ\\画像", "C:\\UTF-8 フォルダ"};
    EXPECT_TRUE(boxes->All().empty());
    EXPECT_EQ(MenuCaptions(), shown);
    const std::string file = "C:\\" + bytes + "\r\nC:\\" + bytes +
                             "\\\x89\xE6\x91\x9C\r\nC:\\UTF-8 \x83\x74\x83\x48\x83\x8B\x83\x5F\r\n";
    EXPECT_EQ(testsupport::ReadBytes(AddDat()), file);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "the next run");
        EXPECT_EQ(MenuCaptions(), shown);
        const std::string targets[] = {"C:\\" + bytes, "C:\\" + bytes + "\\\x89\xE6\x91\x9C",
                                       "C:\\UTF-8 フォルダ"};
        for (int item = 1; item <= 3; ++item) {
            main().Dir.SetPath("C:\\");
            main().mnuBookMark_Fold[item].Choose();
            EXPECT_EQ(main().Dir.Path(), targets[item - 1]) << item;
        }
        // The same folder again, as the lists name it, is a favorite already.
        main().Dir.SetPath("C:\\" + bytes);
        main().mnuBookMark_Add.Choose();
        ASSERT_EQ(boxes->All().size(), 1u);
        EXPECT_EQ(boxes->All()[0].text, "既にフォルダのパスが登録されています");
        Restart();
        boxes.emplace();
    }
    EXPECT_EQ(testsupport::ReadBytes(AddDat()), file);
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

// Jumping to the folder shown reads it anew: a file that came since is listed.
TEST_F(FavoritesMenuTest, JumpingToTheFolderShownReadsItAnew) {
    StartProgram();
    Register("pics");
    ASSERT_EQ(main().Dir.Path(), "C:\\pics");
    ASSERT_EQ(main().Label1.Caption(), "0");
    testsupport::WritePicture(HostC("pics") / "new.bmp", 4, 4);
    main().mnuBookMark_Fold[1].Choose();
    EXPECT_EQ(main().File.ListCount(), 1);
    EXPECT_EQ(main().Label1.Caption(), "1");
    EXPECT_TRUE(main().cmdShow.Enabled());
}

TEST_F(FavoritesMenuTest, TheDriveListGetsTheTextUpToTheFirstColon) {
    fs::create_directories(drives_.D() / "a:b");
    WriteBytes(AddDat(), "d:\\a:b\r\n");
    StartProgram();
    main().mnuBookMark_Fold[1].Choose();
    EXPECT_EQ(main().Drive.Drive(), "D:");
    EXPECT_EQ(main().Dir.Path(), "D:\\a:b");
}

// A favorite that cannot be entered: a text without a colon (a network path only a hand-edited
// file holds), a folder gone since it was registered, on this drive or another, a drive without a
// medium. The messages come, and the drive and folder lists still work afterwards.
TEST_F(FavoritesMenuTest, AFavoriteThatCannotBeEnteredSaysThePathDoesNotExist) {
    fs::create_directories(HostC("gone"));
    fs::create_directories(drives_.D() / "gone");
    WriteBytes(AddDat(), "\\\\server\\share\r\nC:\\gone\r\nD:\\gone\r\nE:\\pics\r\n");
    const std::string start = MakeFolder("start");
    const std::string later = MakeFolder("later");
    StartProgram();
    fs::remove(HostC("gone"));
    fs::remove(drives_.D() / "gone");
    const struct Case {
        int item;
        const char* what;
        // Each message's text, or its start where it ends in the error's description.
        std::vector<std::string> messages;
        const char* drive;   // where the lists are afterwards
        std::string folder;  // the folder list's path, or its start when `exact` is false
        bool exact;
    } cases[] = {
        {1, "no colon", {kNoSuchPath}, "C:", start, true},
        {2, "gone, on this drive: nothing moves", {kNoSuchPath}, "C:", start, true},
        {3,
         "gone, on another drive: the drive was entered, the folder not",
         {kNoSuchPath},
         "D:",
         "D:\\",
         true},
        {4,
         "a drive without a medium: back to the last good drive",
         {"エラー\r\n", kNoSuchPath},
         "C:",
         "C:\\",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main().Drive.SetDrive("C:");
        main().Dir.SetPath(start);
        MessageBoxes boxes;
        main().mnuBookMark_Fold[c.item].Choose();
        ASSERT_EQ(boxes.All().size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            const auto& box = boxes.All()[i];
            EXPECT_EQ(box.text.rfind(c.messages[i], 0), 0u) << box.text;
            if (c.messages[i] == kNoSuchPath) {
                EXPECT_EQ(box.text, kNoSuchPath);
                EXPECT_TRUE(box.critical);
                EXPECT_EQ(box.title, "Orvindel");
            }
        }
        EXPECT_EQ(main().Drive.Drive(), c.drive);
        if (c.exact) {
            EXPECT_EQ(main().Dir.Path(), c.folder);
            EXPECT_EQ(main().File.Path(), c.folder);
        } else {
            EXPECT_EQ(main().Dir.Path().rfind(c.folder, 0), 0u) << main().Dir.Path();
        }
        main().Drive.SetDrive("C:");
        main().Dir.SetPath(later);
        EXPECT_EQ(main().Dir.Path(), later);
        EXPECT_EQ(main().File.Path(), later);
    }
    EXPECT_EQ(MenuCaptions(), (Texts{"\\\\server\\share", "C:\\gone", "D:\\gone", "E:\\pics"}));
}

}  // namespace
