#include <filesystem>
#include <string>
#include <vector>

#include "about/frm_about.h"
#include "favorites/bookmarks.h"
#include "favorites_fixture.h"
#include "support/permissions.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class FavoritesFileTest : public testsupport::FavoritesTest {};

const std::string kExample("C:\\Photos\r\nD:\\\x89\xE6\x91\x9C\r\n");

TEST_F(FavoritesFileTest, TheExampleFileLoadsAndSavesAsItsTwentyBytes) {
    WriteBytes(AddDat(), kExample);
    StartProgram();
    EXPECT_EQ(Favorites(), (Texts{"C:\\Photos", "D:\\画像"}));
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\Photos", "D:\\画像"}));
    main().Unload();
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
}

TEST_F(FavoritesFileTest, RegisteringTheExampleFoldersSavesTheTwentyBytes) {
    fs::create_directories(drives_.D() / "画像");
    StartProgram();
    Register("Photos");
    Register("D:\\画像");
    main().Unload();
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
}

// Hand-edited files: what the list and the menu hold after start-up, and what shutdown writes.
TEST_F(FavoritesFileTest, HandEditedFilesLoadAndSaveSo) {
    struct Case {
        const char* what;
        std::string file;
        Texts favorites;
        std::string saved;
    } cases[] = {
        {"three lines in order and case",
         "C:\\b\r\nc:\\A\r\nD:\\Mixed\r\n",
         {"C:\\b", "c:\\A", "D:\\Mixed"},
         "C:\\b\r\nc:\\A\r\nD:\\Mixed\r\n"},
        {"a comma inside a path", "C:\\a,b\r\n", {"C:\\a,b"}, "C:\\a,b\r\n"},
        {"the last line without CR LF", "C:\\a\r\nC:\\b", {"C:\\a", "C:\\b"}, "C:\\a\r\nC:\\b\r\n"},
        {"duplicate and empty lines",
         "\r\nC:\\a\r\n\r\nc:\\A\r\nC:\\b\r\nC:\\a\r\n\r\n",
         {"C:\\a", "C:\\b"},
         "C:\\a\r\nC:\\b\r\n"},
        {"a line that is not code page 932",
         "C:\\Caf\xE9\r\nC:\\b\r\n",
         {"C:\\b"},
         "C:\\b\r\nC:\\Caf\xE9\r\n"},
        {"an empty file", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(AddDat(), c.file);
        MessageBoxes boxes;
        StartProgram();
        EXPECT_EQ(Favorites(), c.favorites);
        EXPECT_EQ(MenuCaptions(), c.favorites);
        main().Unload();
        EXPECT_TRUE(boxes.All().empty());
        EXPECT_EQ(ReadBytes(AddDat()), c.saved);
        program_.reset();
    }
}

TEST_F(FavoritesFileTest, WithoutAFileTheListIsEmptyAndShutdownWritesNoBytes) {
    MessageBoxes boxes;
    StartProgram();
    EXPECT_EQ(colBookMark().Count(), 0);
    EXPECT_EQ(main().mnuBookMark_Fold.UBound(), 0);
    main().Unload();
    EXPECT_TRUE(boxes.All().empty());
    ASSERT_TRUE(fs::exists(AddDat()));
    EXPECT_EQ(fs::file_size(AddDat()), 0u);
    StartProgram();
    EXPECT_EQ(colBookMark().Count(), 0);
    EXPECT_TRUE(boxes.All().empty());
}

TEST_F(FavoritesFileTest, RegisteredFoldersComeBackInTheNextRun) {
    StartProgram();
    Register("a,b");
    Register("Zeta");
    Register("D:\\");
    Restart();
    EXPECT_EQ(Favorites(), (Texts{"C:\\a,b", "C:\\Zeta", "D:\\"}));
    EXPECT_EQ(MenuCaptions(), Favorites());
    EXPECT_EQ(ReadBytes(AddDat()), "C:\\a,b\r\nC:\\Zeta\r\nD:\\\r\n");
}

TEST_F(FavoritesFileTest, TheFileLiesInTheExecutablesFolderWithOneBackslashAtARoot) {
    StartProgram();
    for (const auto& [folder, file] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\", "C:\\add.dat"}, {"D:\\bin", "D:\\bin\\add.dat"}}) {
        favorites::BookMarks bookMarks(program().module(), main().mnuBookMark_Fold, folder);
        EXPECT_EQ(bookMarks.FilePath(), file);
    }
}

TEST_F(FavoritesFileTest, ASaveIntoAReadOnlyFolderWarnsKeepsTheOldFileAndShutsDown) {
    WriteBytes(AddDat(), kExample);
    StartProgram();
    Register("new");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnly(drives_.C());
        main().Unload();
    }
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_TRUE(boxes.All()[0].warning);
    EXPECT_EQ(boxes.All()[0].title, "Orvindel");
    EXPECT_EQ(boxes.All()[0].text,
              "お気に入りを保存できませんでした。\r\nC:\\add.dat\r\nアクセスが拒否されました。");
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
    for (const auto& entry : fs::directory_iterator(drives_.C())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file was left behind";
    }
    // The rest of the shutdown took place.
    EXPECT_FALSE(main().Loaded());
    EXPECT_FALSE(program().FullScreen().Loaded());
    EXPECT_FALSE(program().About().Loaded());
    EXPECT_FALSE(dialog().Loaded());
}

// A file that is there but cannot be read at start-up is not overwritten by a list that lacks
// its entries; the user is told at shutdown.
TEST_F(FavoritesFileTest, AFileThatCouldNotBeReadIsNotOverwritten) {
    WriteBytes(AddDat(), kExample);
    fs::permissions(AddDat(), fs::perms::none);
    MessageBoxes boxes;
    {
        testsupport::ObeyPermissions obey;
        StartProgram();
    }
    EXPECT_TRUE(boxes.All().empty()) << "start-up reads quietly";
    EXPECT_EQ(colBookMark().Count(), 0);
    Register("new");
    main().Unload();
    ASSERT_EQ(boxes.All().size(), 1u);
    EXPECT_TRUE(boxes.All()[0].warning);
    EXPECT_EQ(boxes.All()[0].text.rfind("お気に入りを保存できませんでした。\r\nC:\\add.dat\r\n", 0),
              0u);
    fs::permissions(AddDat(), fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(AddDat()), kExample);
    EXPECT_FALSE(main().Loaded());
}

TEST_F(FavoritesFileTest, ClearingTheMenuLeavesOnlyItemZeroAndFillingBringsTheItemsBack) {
    WriteBytes(AddDat(), "C:\\a\r\nC:\\b\r\nC:\\c\r\n");
    StartProgram();
    favorites::BookMarks bookMarks(program().module(), main().mnuBookMark_Fold, "C:\\");
    bookMarks.ClearBookMarkMenu();
    EXPECT_EQ(main().mnuBookMark_Fold.UBound(), 0);
    EXPECT_TRUE(main().mnuBookMark_Fold.IsLoaded(0));
    bookMarks.FillBookMarkMenu();
    EXPECT_EQ(MenuCaptions(), (Texts{"C:\\a", "C:\\b", "C:\\c"}));
    bookMarks.ClearBookMarkMenu();
    colBookMark().Clear();
    EXPECT_NO_THROW(bookMarks.ClearBookMarkMenu());
    bookMarks.FillBookMarkMenu();
    EXPECT_EQ(main().mnuBookMark_Fold.UBound(), 0);
}

}  // namespace
