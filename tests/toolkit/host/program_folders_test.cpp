/*
 * Checks the folders ProgramFolders::FromHost reports. A scoped guard sets HOME and
 * XDG_CONFIG_HOME around the calls and puts the old state back afterwards, so that one case does
 * not colour the next.
 */
#include "toolkit/host/program_folders.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable, or unsets it for nullptr, while it lives.
class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        // As a std::string, an unset variable and an empty one look alike, so the check comes
        // first: old_ stays without a value only for an unset one, which the destructor then
        // unsets again.
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name).toStdString();
        if (value) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    ~Environment() {
        if (old_) {
            qputenv(name_, QByteArray::fromStdString(*old_));
        } else {
            qunsetenv(name_);
        }
    }

  private:
    // Held as a bare pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramFoldersTest, TheUserSettingsFolderFollowsTheBaseDirectoryRules) {
    const struct {
        const char* config;
        const char* expected;
    } cases[] = {
        {"/tmp/config", "/tmp/config"},
        {nullptr, "/home/someone/.config"},
        {"", "/home/someone/.config"},
        {"relative/config", "/home/someone/.config"},  // only an absolute path counts
    };
    Environment home("HOME", "/home/someone");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "unset");
        Environment config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(toolkit::ProgramFolders::FromHost().userConfig, fs::path(c.expected));
    }
}

TEST(ProgramFoldersTest, TheExecutablesFolderIsTheOneThisProgramRunsFrom) {
    const toolkit::ProgramFolders folders = toolkit::ProgramFolders::FromHost();
    EXPECT_TRUE(fs::exists(folders.executable / "host_tests"));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(folders.installed.empty());
    for (const fs::path& folder : folders.installed) EXPECT_TRUE(folder.is_absolute()) << folder;
}

}  // namespace
