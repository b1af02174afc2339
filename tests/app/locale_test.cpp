#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <map>
#include <string>

namespace {

// What the interface probe prints under a locale, line by line, keyed by the word before ":".
std::map<std::string, std::string> ProbeUnder(const QString& locale) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_CTYPE", "LC_MESSAGES", "FC_LANG"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ORVINDEL_INTERFACE_PROBE), QStringList());
    std::map<std::string, std::string> values;
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe failed under " << locale.toStdString() << ": "
                      << probe.readAllStandardError().toStdString();
        return values;
    }
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) values[line.left(colon).toStdString()] = line.mid(colon + 2).toStdString();
    }
    return values;
}

TEST(LocaleTest, TheMainWindowLooksTheSameInEveryLocale) {
    const auto c = ProbeUnder(QStringLiteral("C"));
    ASSERT_EQ(c.count("main window"), 1u);
    for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        auto values = ProbeUnder(QLatin1String(locale));
        // Without the locale the C library stays in C, and the comparison would prove nothing.
        if (values["locale"] != locale) {
            GTEST_SKIP() << locale << " is not generated here (scripts/test generates it)";
        }
        for (const char* key :
             {"font", "metrics", "Latin letters", "Japanese letters", "main window"}) {
            EXPECT_EQ(values[key], c.at(key)) << key;
        }
    }
    // The Japanese captions are drawn by a Japanese font, not by whatever has the glyphs.
    EXPECT_NE(c.at("Japanese letters").find("JP"), std::string::npos) << c.at("Japanese letters");
}

}  // namespace
