#include <filesystem>
#include <string>
#include <vector>

#include "favorites_fixture.h"
#include "support/example_favorites.h"
#include "support/permissions.h"
#include "toolkit/host/program_folders.h"

namespace fs = std::filesystem;
using testsupport::MessageBoxes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

// The example list, as a distribution ships it beside the executable.
const std::string& kShipped = testsupport::kExampleFavorites;

// Where the executable's folder cannot hold add.dat, the list lives in the user's settings folder
// D:\config\orvindel; the same bytes, the same rules.
class FavoritesPlaceTest : public testsupport::FavoritesTest {
  protected:
    std::string MakeFolderOnD(const std::string& name) {
        fs::create_directories(drives_.D() / name);
        return "D:\\" + name;
    }
};

TEST_F(FavoritesPlaceTest, AReadOnlyExecutableFolderKeepsTheListInTheUsersSettingsFolder) {
    MessageBoxes boxes;
    testsupport::ReadOnlyFolder readOnly(drives_.C());
    StartProgram();
    EXPECT_EQ(colBookMark().Count(), 0);
    Register(MakeFolderOnD("pics"));
    Register(MakeFolderOnD("画像"));
    Restart();
    EXPECT_EQ(Favorites(), (Texts{"D:\\pics", "D:\\画像"}));
    EXPECT_EQ(MenuCaptions(), Favorites());
    EXPECT_EQ(ReadBytes(UserAddDat()), "D:\\pics\r\nD:\\\x89\xE6\x91\x9C\r\n");
    EXPECT_FALSE(fs::exists(AddDat()));
    // The folders made on the first save are the user's alone.
    for (const fs::path& folder : {drives_.D() / "config", drives_.D() / "config/orvindel"}) {
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all)
            << folder;
    }
    EXPECT_TRUE(boxes.All().empty());
}

// A list shipped beside a read-only executable is where the user's own list starts; from then
// on the user's file is read, and the shipped one is never written.
TEST_F(FavoritesPlaceTest, AShippedFileBesideTheExecutableIsTheStartingList) {
    WriteBytes(AddDat(), kShipped);
    fs::permissions(AddDat(), fs::perms::owner_read);
    MessageBoxes boxes;
    testsupport::ReadOnlyFolder readOnly(drives_.C());
    StartProgram();
    EXPECT_EQ(Favorites(), (Texts{"C:\\Photos", "D:\\画像"}));
    Register(MakeFolderOnD("pics"));
    Restart();
    EXPECT_EQ(Favorites(), (Texts{"C:\\Photos", "D:\\画像", "D:\\pics"}));
    main().Unload();
    EXPECT_EQ(ReadBytes(UserAddDat()), kShipped + "D:\\pics\r\n");
    EXPECT_EQ(ReadBytes(AddDat()), kShipped);
    EXPECT_TRUE(boxes.All().empty());
}

// An installed program leaves its folder to the package manager, even when root runs it and
// could write there.
TEST_F(FavoritesPlaceTest, AProgramInTheInstallFolderKeepsTheListPerUser) {
    fs::create_directories(drives_.D() / "installed");
    toolkit::InstallProgramFolders(
        {drives_.D() / "installed", {drives_.D() / "installed"}, drives_.D() / "config"});
    MessageBoxes boxes;
    StartProgram();
    Register("Photos");
    main().Unload();
    EXPECT_EQ(ReadBytes(UserAddDat()), "C:\\Photos\r\n");
    EXPECT_TRUE(fs::is_empty(drives_.D() / "installed"));
    EXPECT_TRUE(boxes.All().empty());
}

TEST_F(FavoritesPlaceTest, AFailedSaveInTheUsersSettingsFolderNamesThatFile) {
    testsupport::ReadOnlyFolder readOnlyBin(drives_.C());
    StartProgram();
    const std::string folder = MakeFolderOnD("pics");
    MessageBoxes boxes;
    {
        testsupport::ReadOnlyFolder readOnlyHome(drives_.D());
        Register(folder);
        main().Unload();
    }
    ASSERT_EQ(boxes.All().size(), 2u) << "at the registration and at shutdown";
    for (const auto& box : boxes.All()) {
        EXPECT_TRUE(box.warning);
        EXPECT_EQ(box.text,
                  "お気に入りを保存できませんでした。\r\nD:\\config\\orvindel\\add.dat\r\n"
                  "アクセスが拒否されました。");
    }
    EXPECT_FALSE(fs::exists(drives_.D() / "config"));
    EXPECT_FALSE(main().Loaded());
}

// An executable folder whose name holds a "\\", which the program's paths cannot name, keeps the
// list in the user's settings folder, as an installed program does; where that cannot be named
// either, nothing is read or written anywhere, and each save says so.
TEST_F(FavoritesPlaceTest, AnExecutableFolderThePathsCannotNameIsNoInventedPlace) {
    const fs::path odd = drives_.C() / "odd\\name";
    fs::create_directories(odd);
    WriteBytes(AddDat(), kShipped);  // what an invented C:\ would read
    {
        SCOPED_TRACE("the user's settings folder");
        toolkit::InstallProgramFolders({odd, {drives_.D() / "installed"}, drives_.D() / "config"});
        MessageBoxes boxes;
        StartProgram();
        EXPECT_EQ(colBookMark().Count(), 0);
        Register("Photos");
        main().Unload();
        EXPECT_EQ(ReadBytes(UserAddDat()), "C:\\Photos\r\n");
        EXPECT_EQ(ReadBytes(AddDat()), kShipped);
        EXPECT_TRUE(fs::is_empty(odd));
        EXPECT_TRUE(boxes.All().empty());
        program_.reset();
    }
    {
        SCOPED_TRACE("nowhere");
        const fs::path oddConfig = drives_.D() / "odd\\config";
        toolkit::InstallProgramFolders({odd, {drives_.D() / "installed"}, oddConfig});
        MessageBoxes boxes;
        StartProgram();
        EXPECT_EQ(colBookMark().Count(), 0);
        Register("Photos");
        EXPECT_EQ(MenuCaptions(), Texts{"C:\\Photos"});
        main().Unload();
        ASSERT_EQ(boxes.All().size(), 2u) << "at the registration and at shutdown";
        for (const auto& box : boxes.All()) {
            EXPECT_TRUE(box.warning);
            EXPECT_EQ(box.text.rfind("お気に入りを保存できませんでした。\r\n", 0), 0u);
            EXPECT_NE(box.text.find("表せません"), std::string::npos) << box.text;
        }
        EXPECT_FALSE(fs::exists(oddConfig));
        EXPECT_TRUE(fs::is_empty(odd));
        EXPECT_EQ(ReadBytes(AddDat()), kShipped);
    }
}

}  // namespace
