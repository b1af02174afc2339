/*
 * Nests two hosts inside the one already in use and checks after each step which of them answers.
 * Making a Host puts it in use at once, and the free functions Drives, Folders and HostPath then
 * answer from it. Leaving a scope brings back the host before, so hosts must go in the reverse
 * order of their making.
 */
#include "toolkit/host/host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Maps C: alone to the given folder and starts there.
toolkit::DriveTable OneDrive(const std::string& root) {
    toolkit::DriveTable table;
    table.Add('C', root);
    table.SetStartFolder("C:\\");
    return table;
}

TEST(HostTest, AHostMadeByATestIsInUseUntilItGoesThenTheOneBeforeIsAsItWas) {
    toolkit::Host& application = toolkit::Host::Current();
    const auto before = toolkit::Drives().Root('C');
    const std::string beforeExecutable = toolkit::Folders().executable.string();
    {
        toolkit::Host own;
        EXPECT_EQ(&toolkit::Host::Current(), &own);
        own.InstallDriveTable(OneDrive("/tmp/own"));
        // This goes through a free function and still lands in `own`, as the old executable folder
        // is back once `own` is gone.
        toolkit::InstallProgramFolders({"/tmp/own/bin", {"/usr/bin"}, "/tmp/own/config"});
        EXPECT_EQ(toolkit::Drives().Root('C'), std::filesystem::path("/tmp/own"));
        EXPECT_EQ(toolkit::Folders().executable, std::filesystem::path("/tmp/own/bin"));
        // Only the path is worked out; the test makes no such file.
        EXPECT_EQ(toolkit::HostPath("C:\\a"), std::filesystem::path("/tmp/own/a"));
        {
            // One inside the other: the innermost is in use, and the outer one after it.
            toolkit::Host inner;
            inner.InstallDriveTable(OneDrive("/tmp/inner"));
            EXPECT_EQ(toolkit::Drives().Root('C'), std::filesystem::path("/tmp/inner"));
        }
        EXPECT_EQ(toolkit::Drives().Root('C'), std::filesystem::path("/tmp/own"));
    }
    EXPECT_EQ(&toolkit::Host::Current(), &application);
    EXPECT_EQ(toolkit::Drives().Root('C'), before);
    EXPECT_EQ(toolkit::Folders().executable.string(), beforeExecutable);
}

}  // namespace
