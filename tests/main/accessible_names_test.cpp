#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "support/program_fixture.h"

namespace {

class AccessibleNamesTest : public testsupport::ProgramTest {};

QAccessibleInterface* Of(const toolkit::Control& control) {
    return QAccessible::queryAccessibleInterface(control.Widget());
}

// Every control a screen reader stops at says what it is, in the window's own words.
TEST_F(AccessibleNamesTest, TheListsTheGridTheScrollBarAndTheProgressBoxAreNamed) {
    StartProgram();
    struct Case {
        const toolkit::Control* control;
        const char* name;
        QAccessible::Role role;
    };
    for (const Case& c : {Case{&main().Drive, "ドライブ", QAccessible::ComboBox},
                          Case{&main().Dir, "フォルダ", QAccessible::Tree},
                          Case{&main().File, "ファイル", QAccessible::List},
                          Case{&main().Picture1, "サムネイル", QAccessible::Grouping},
                          Case{&main().VScroll1, "サムネイルのスクロール", QAccessible::ScrollBar},
                          Case{&main().Picture4, "プロセスバー", QAccessible::ProgressBar}}) {
        QAccessibleInterface* accessible = Of(*c.control);
        ASSERT_NE(accessible, nullptr) << c.name;
        // A drop-down list's name is its choice on Linux; what it is, its description.
        const QAccessible::Text kind =
            c.role == QAccessible::ComboBox ? QAccessible::Description : QAccessible::Name;
        EXPECT_EQ(accessible->text(kind).toStdString(), c.name);
        EXPECT_EQ(accessible->role(), c.role) << c.name;
    }
    // The main window is a frame; the buttons keep their captions as names.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main().Window())->role(), QAccessible::Window);
    EXPECT_EQ(Of(main().cmdShow)->text(QAccessible::Name).toStdString(), "表示(V)");
}

TEST_F(AccessibleNamesTest, TheProgressBoxTellsTheRunsProgressAndIsEmptyAfterIt) {
    const std::string path = MakeFolder("pics");
    for (int i = 0; i < 4; ++i) {
        testsupport::WritePicture(HostC("pics") / ("p" + std::to_string(i) + ".bmp"), 10, 10);
    }
    StartProgram();
    main().Dir.SetPath(path);
    QAccessibleValueInterface* value = Of(main().Picture4)->valueInterface();
    ASSERT_NE(value, nullptr);
    // The run lets pending events through after each file: a timer of no delay reads the value.
    std::vector<int> seen;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout,
                     [&] { seen.push_back(value->currentValue().toInt()); });
    reader.start(0);
    main().cmdShow.Press();
    reader.stop();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), 100) != seen.end());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(value->currentValue().toInt(), 0);
}

}  // namespace
