#include <gtest/gtest.h>

#include "module/module.h"

TEST(JoinFolder, AddsABackslashUnlessThePathEndsInOne) {
    const struct {
        const char* folder;
        const char* joined;
    } cases[] = {
        {"C:\\Photos", "C:\\Photos\\"},
        {"D:\\", "D:\\"},
        {"C:\\a\\b", "C:\\a\\b\\"},
        {"C:\\画像", "C:\\画像\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::JoinFolder(c.folder), c.joined) << c.folder;
}
