#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/program_fixture.h"

// Qt's own entry for input from the platform, the one way to a wheel event that Qt takes for the
// user's: only such a one gives the focus to a control that takes it from the wheel.
#include <qpa/qwindowsysteminterface.h>

namespace {

// The main window as someone without a mouse meets it.
class KeyboardTest : public testsupport::ProgramTest {
  protected:
    // A folder of `count` pictures, entered, the program shown and active.
    void OpenFolderOf(int count) {
        const std::string path = MakeFolder("pics");
        for (int k = 0; k < count; ++k) {
            testsupport::WritePicture(HostC("pics") / ("p" + std::to_string(100 + k) + ".bmp"), 8,
                                      8);
        }
        StartProgram();
        main().Dir.SetPath(path);
        ASSERT_TRUE(testsupport::Activate(main().Window()));
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focused(), key, modifiers);
    }

    // The control names by widget, to read the focus by.
    std::map<const QWidget*, std::string> Names() {
        std::map<const QWidget*, std::string> names = {
            {main().Drive.Widget(), "Drive"},        {main().Dir.Widget(), "Dir"},
            {main().File.Widget(), "File"},          {main().Picture1.Widget(), "Picture1"},
            {main().VScroll1.Widget(), "VScroll1"},  {main().Picture2.Widget(), "Picture2"},
            {main().Picture3.Widget(), "Picture3"},  {main().Picture4.Widget(), "Picture4"},
            {main().Label1.Widget(), "Label1"},      {main().cmdShow.Widget(), "cmdShow"},
            {main().cmdCancel.Widget(), "cmdCancel"}};
        for (int i = 0; i < 6; ++i) {
            names[main().Command1(i).Widget()] = "Command1(" + std::to_string(i) + ")";
        }
        return names;
    }
    // Where Tab takes the focus from the drive list, once round.
    std::vector<std::string> TabStops() {
        const auto names = Names();
        main().Drive.SetFocus();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return main().Drive.HasFocus(); }));
        std::vector<std::string> stops;
        for (int i = 0; i < 20; ++i) {
            const auto name = names.find(Focused());
            stops.push_back(name == names.end() ? "?" : name->second);
            Press(Qt::Key_Tab);
            if (main().Drive.HasFocus()) break;
        }
        return stops;
    }
    void Wheel(QWidget* over, int delta) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    }
    // A notch as the platform reports it, to the window at the point over the middle of `over`.
    static void PlatformWheel(QWidget* over, int delta) {
        QWidget* window = over->window();
        const QPointF at = over->mapTo(window, QPointF(over->width() / 2.0, over->height() / 2.0));
        QWindowSystemInterface::handleWheelEvent(
            window->windowHandle(), at, window->mapToGlobal(at), QPoint(), QPoint(0, delta));
        QWindowSystemInterface::flushWindowSystemEvents();
    }
};

TEST_F(KeyboardTest, TabGoesThroughTheStopsThatTakeTheFocusInTheOrderOfTheLayout) {
    OpenFolderOf(9);
    // Before thumbnails: no thumbnail shown, the scroll bar and Stop disabled.
    EXPECT_EQ(TabStops(), (std::vector<std::string>{"Drive", "Dir", "File", "Picture1", "Picture4",
                                                    "cmdShow"}));
    EXPECT_EQ(main().File.ListIndex(), -1);
    EXPECT_FALSE(viewer().Visible());
    main().cmdShow.Press();
    ASSERT_TRUE(main().VScroll1.Enabled());
    EXPECT_EQ(TabStops(),
              (std::vector<std::string>{"Drive", "Dir", "File", "Picture1", "Command1(0)",
                                        "VScroll1", "Command1(1)", "Command1(2)", "Command1(3)",
                                        "Command1(4)", "Command1(5)", "Picture4", "cmdShow"}));
    EXPECT_FALSE(viewer().Visible());
}

TEST_F(KeyboardTest, TheScrollBarTakesTheFocusAndItsKeysPageTheGrid) {
    OpenFolderOf(20);  // rows beyond the first three: (20 - 5) / 2 = 7
    main().cmdShow.Press();
    ASSERT_EQ(main().VScroll1.Max(), 7);
    std::vector<int> changes;
    auto refresh = main().VScroll1.OnChange;
    main().VScroll1.OnChange = [&] {
        changes.push_back(main().VScroll1.Value());
        refresh();
    };
    main().Command1(0).SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().Command1(0).HasFocus(); }));
    Press(Qt::Key_Tab);
    ASSERT_TRUE(main().VScroll1.HasFocus());
    const struct {
        Qt::Key key;
        int value;
    } steps[] = {
        {Qt::Key_Down, 1},     {Qt::Key_Down, 2},   {Qt::Key_Up, 1},  {Qt::Key_PageDown, 6},
        {Qt::Key_PageDown, 7}, {Qt::Key_Home, 0},   {Qt::Key_End, 7}, {Qt::Key_PageUp, 2},
        {Qt::Key_Up, 1},       {Qt::Key_PageUp, 0},
    };
    std::vector<int> expected;
    for (const auto& step : steps) {
        const std::unique_ptr<char[]> name(QTest::toString(step.key));
        SCOPED_TRACE(name.get());
        Press(step.key);
        EXPECT_EQ(main().VScroll1.Value(), step.value);
        expected.push_back(step.value);
        // The grid follows, and the focus stays for the next key.
        EXPECT_EQ(main().Command1(0).Caption(), main().File.List(2 * step.value));
        EXPECT_TRUE(main().VScroll1.HasFocus());
    }
    EXPECT_EQ(changes, expected);
}

TEST_F(KeyboardTest, ANotchOfTheWheelIsOneRowOverTheGridAndTheBar) {
    OpenFolderOf(20);
    main().cmdShow.Press();
    std::vector<int> changes;
    auto refresh = main().VScroll1.OnChange;
    main().VScroll1.OnChange = [&] {
        changes.push_back(main().VScroll1.Value());
        refresh();
    };
    const struct {
        const char* over;
        QWidget* widget;
        std::vector<int> deltas;  // 120 a notch, away from the user scrolls down
        int value;
    } cases[] = {
        {"the bar", main().VScroll1.Widget(), {-120}, 1},
        {"a thumbnail", main().Command1(3).Widget(), {-120, -120}, 3},
        {"the grid between", main().Picture1.Widget(), {120}, 2},
        {"a fine wheel, by halves", main().Command1(0).Widget(), {-60, -60, -60}, 3},
        {"past the top", main().VScroll1.Widget(), {360, 360}, 0},
    };
    std::vector<int> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over);
        for (int delta : c.deltas) Wheel(c.widget, delta);
        EXPECT_EQ(main().VScroll1.Value(), c.value);
        if (expected.empty() || expected.back() != c.value) expected.push_back(c.value);
        EXPECT_EQ(main().Command1(0).Caption(), main().File.List(2 * c.value));
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 2, 3, 0}));
    // A disabled bar moves for nothing.
    main().VScroll1.SetEnabled(false);
    Wheel(main().Command1(0).Widget(), -120);
    EXPECT_EQ(main().VScroll1.Value(), 0);
}

TEST_F(KeyboardTest, EnterOnShowBuildsAndEnterOnAThumbnailOpensIt) {
    OpenFolderOf(3);
    main().cmdShow.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().cmdShow.HasFocus(); }));
    Press(Qt::Key_Return);
    ASSERT_EQ(program().module().intThumbCount, 3);
    main().Command1(2).SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().Command1(2).HasFocus(); }));
    Press(Qt::Key_Return);
    EXPECT_EQ(main().File.ListIndex(), 2);
    EXPECT_TRUE(viewer().Visible());
}

TEST_F(KeyboardTest, AltSStopsTheRunAtOnce) {
    OpenFolderOf(6);
    bool pressed = false;
    // Inside the run's pump: Alt+S on the first file must stop it after that one.
    auto pump = std::make_unique<QTimer>();
    pump->setInterval(0);
    QObject::connect(pump.get(), &QTimer::timeout, [&] {
        if (pressed || !main().cmdCancel.Enabled()) return;
        pressed = true;
        QTest::keyClick(Focused() ? Focused() : main().Window(), Qt::Key_S, Qt::AltModifier);
    });
    pump->start();
    Press(Qt::Key_V, Qt::AltModifier);
    pump.reset();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(program().module().intThumbCount, 0);
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 1);
}

}  // namespace

namespace {

// Show and Stop are disabled in turn while the run goes: the focus stays on Show, as on
// Windows, so that a second Enter there does nothing, and is on Show again after the run, where
// Down changes nothing.
TEST_F(KeyboardTest, ShowKeepsTheFocusThroughTheRunSoThatKeysThereDoNothing) {
    OpenFolderOf(6);
    main().cmdShow.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().cmdShow.HasFocus(); }));
    bool pressed = false;
    bool focusedWhileDisabled = false;
    // Inside the run's pump: Enter once more where the focus is.
    auto pump = std::make_unique<QTimer>();
    pump->setInterval(0);
    QObject::connect(pump.get(), &QTimer::timeout, [&] {
        if (pressed || !main().cmdCancel.Enabled()) return;
        pressed = true;
        focusedWhileDisabled = main().cmdShow.HasFocus() && !main().cmdShow.Enabled();
        QTest::keyClick(Focused(), Qt::Key_Return);
    });
    pump->start();
    Press(Qt::Key_Return);
    pump.reset();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(focusedWhileDisabled);
    // One whole run, not stopped, and no second one.
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 6);
    EXPECT_EQ(program().module().intThumbCount, 6);
    EXPECT_TRUE(main().cmdShow.HasFocus());
    EXPECT_EQ(Focused(), main().cmdShow.Widget());

    const std::string drive = main().Drive.Drive();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right}) Press(key);
    EXPECT_EQ(main().Drive.Drive(), drive);
    EXPECT_TRUE(main().Command1(0).Visible());
    EXPECT_EQ(main().ImageList1.ListImages.Count(), 6);
}

// The wheel over the closed drive list changes the drive only where the list has the focus.
TEST_F(KeyboardTest, TheWheelOverTheDriveListChangesTheDriveOnlyWithTheFocus) {
    OpenFolderOf(2);
    main().cmdShow.Press();
    main().File.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().File.HasFocus(); }));
    const std::string drive = main().Drive.Drive();
    Wheel(main().Drive.Widget(), -120);
    EXPECT_EQ(main().Drive.Drive(), drive);
    EXPECT_TRUE(main().Command1(0).Visible());
    main().Drive.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().Drive.HasFocus(); }));
    Wheel(main().Drive.Widget(), -120);
    EXPECT_NE(main().Drive.Drive(), drive);
}

// The same through Qt's delivery of a real wheel, which hands the focus to a control that takes
// it from the wheel before the control sees the notch.
TEST_F(KeyboardTest, ARealWheelOverTheDriveListWithoutTheFocusMovesNeitherTheDriveNorTheFocus) {
    OpenFolderOf(2);
    main().cmdShow.Press();
    main().File.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().File.HasFocus(); }));
    const std::string drive = main().Drive.Drive();
    for (int delta : {-120, 120, -120}) PlatformWheel(main().Drive.Widget(), delta);
    EXPECT_EQ(main().Drive.Drive(), drive);
    EXPECT_TRUE(main().File.HasFocus());
    EXPECT_FALSE(main().Drive.HasFocus());
    EXPECT_TRUE(main().Command1(0).Visible());
    // With the focus, a notch moves to the next drive.
    main().Drive.SetFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return main().Drive.HasFocus(); }));
    PlatformWheel(main().Drive.Widget(), -120);
    EXPECT_EQ(main().Drive.Drive(), "D:");
}

}  // namespace
