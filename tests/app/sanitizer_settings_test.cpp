#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The settings an instrumented build gives its tests, "NAME=value" joined by '|'; empty in a
// plain build.
#ifndef ORVINDEL_SANITIZER_SETTINGS
#define ORVINDEL_SANITIZER_SETTINGS ""
#endif

// Without them a leak inside Qt's libraries fails the test while pixels that nobody wrote go
// unseen; ctest must hand every one of them to the test programs, not only the first.
TEST(SanitizerSettings, ReachTheTestPrograms) {
    const std::string settings = ORVINDEL_SANITIZER_SETTINGS;
    if (settings.empty()) GTEST_SKIP() << "not an instrumented build";
    std::istringstream list(settings);
    for (std::string setting; std::getline(list, setting, '|');) {
        const auto equals = setting.find('=');
        ASSERT_NE(equals, std::string::npos) << setting;
        const std::string name = setting.substr(0, equals);
        const char* value = std::getenv(name.c_str());
        ASSERT_NE(value, nullptr) << name << " is not set";
        EXPECT_EQ(value, setting.substr(equals + 1)) << name;
    }
}
