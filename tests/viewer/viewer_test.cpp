/*
 * Drives the viewer as a user would, through the main window's file list and through keys and
 * clicks on the picture, and checks what both windows hold afterwards. Choosing a list entry opens
 * the viewer on that file; arrow releases move the list's own selection, so the position in the
 * folder is read from the main window and the picture from the viewer. Closing hides the viewer
 * but keeps it loaded, and the next choice shows it again. Beeps are counted against a number
 * taken earlier in the same test. The last test reads the names a screen reader gets at each step.
 */
#include <QAccessible>
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "support/program_fixture.h"
#include "toolkit/window/application.h"
#include "window/internal/application_probe.h"

namespace fs = std::filesystem;
using testsupport::WritePicture;

namespace {

class ViewerTest : public testsupport::ProgramTest {
  protected:
    // A folder of pictures of the given widths (height half the width), selected nowhere.
    void OpenFolder(const std::vector<int>& widths) {
        // Files first, then the program, then the path: the list is read when the folder is
        // entered, with nothing selected until the test chooses.
        const std::string path = MakeFolder("pics");
        for (size_t i = 0; i < widths.size(); ++i) {
            WritePicture(HostC("pics") / ("p" + std::to_string(i) + ".bmp"), widths[i],
                         widths[i] / 2);
        }
        StartProgram();
        main().Dir.SetPath(path);
    }
    QWidget* ImageWidget() { return viewer().Picture1.Widget(); }
    // Sends a release without a press, which is enough because the arrows act on release.
    void Release(int key) { QTest::keyRelease(ImageWidget(), static_cast<Qt::Key>(key)); }
};

TEST_F(ViewerTest, OpensTheSelectedFileAtItsNaturalSizeCentred) {
    OpenFolder({100});
    main().File.SetListIndex(0);
    ASSERT_TRUE(viewer().Visible());
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 100);
    EXPECT_EQ(viewer().Picture1.InnerHeight(), 50);
    // On an area 1000 pixels wide the left edge would be (1000 - 100) / 2 = 450.
    EXPECT_EQ(viewer().Picture1.Left(), (viewer().InnerWidth() - 100) / 2);
    EXPECT_EQ(viewer().Picture1.Top(), (viewer().InnerHeight() - 50) / 2);
    EXPECT_EQ(viewer().Picture1.GetPicture().Width(), 100);
    EXPECT_EQ(toolkit::ScreenMousePointer(), toolkit::MousePointer::Default);
    // Focus may arrive after the window shows, so it is waited for. The arrow keys need it on the
    // picture.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return viewer().Picture1.HasFocus(); }));
}

TEST_F(ViewerTest, APictureLargerThanTheScreenIsCentredWithNegativeEdgesNotScaled) {
    // 15 twips make one pixel, so the picture is 200 pixels wider and 100 higher than the screen.
    // Half of each excess hangs over the left and top edges, which gives the -100 and -50 below.
    const int width = toolkit::ScreenWidthTwips() / 15 + 200;
    const int height = toolkit::ScreenHeightTwips() / 15 + 100;
    WritePicture(drives_.C() / "big.bmp", width, height);
    StartProgram();
    main().File.SetListIndex(0);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), width);
    EXPECT_EQ(viewer().Picture1.InnerHeight(), height);
    EXPECT_EQ(viewer().Picture1.Left(), -100);
    EXPECT_EQ(viewer().Picture1.Top(), -50);
}

TEST_F(ViewerTest, ArrowReleasesStepThroughTheFolderAndBeepAtTheEnds) {
    OpenFolder({40, 60, 80});
    main().File.SetListIndex(0);
    const int beeps = toolkit::detail::ApplicationProbe::BeepCount();
    // The first picture is an end: the step beeps and does not wrap round to the last.
    Release(Qt::Key_Left);
    EXPECT_EQ(toolkit::detail::ApplicationProbe::BeepCount(), beeps + 1);
    EXPECT_EQ(main().File.ListIndex(), 0);
    Release(Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 1);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 60);
    // Shift held down does not change what the arrow does.
    QTest::keyRelease(ImageWidget(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(main().File.ListIndex(), 2);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 80);
    EXPECT_EQ(viewer().Picture1.Left(), (viewer().InnerWidth() - 80) / 2);
    // At the last picture the second beep comes, and both the selection and the picture stay as
    // they were.
    Release(Qt::Key_Right);
    EXPECT_EQ(toolkit::detail::ApplicationProbe::BeepCount(), beeps + 2);
    EXPECT_EQ(main().File.ListIndex(), 2);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 80);
    Release(Qt::Key_Left);
    EXPECT_EQ(main().File.ListIndex(), 1);
    EXPECT_TRUE(viewer().Visible());
}

TEST_F(ViewerTest, FromNoSelectionRightShowsTheFirstAndLeftBeeps) {
    OpenFolder({40, 60});
    ASSERT_EQ(main().File.ListIndex(), -1);
    const int beeps = toolkit::detail::ApplicationProbe::BeepCount();
    // The viewer is not shown yet, so its key handler is called directly, with the Windows key
    // codes 37 for Left and 39 for Right. From index -1 Left has nowhere to go, while Right leads
    // to -1 + 1 = 0 and opens the viewer.
    viewer().Picture1_KeyUp(37, 0);
    EXPECT_EQ(toolkit::detail::ApplicationProbe::BeepCount(), beeps + 1);
    EXPECT_FALSE(viewer().Visible());
    viewer().Picture1_KeyUp(39, 0);
    EXPECT_EQ(main().File.ListIndex(), 0);
    EXPECT_TRUE(viewer().Visible());
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 40);
}

TEST_F(ViewerTest, AOneFileFolderBeepsBothWays) {
    OpenFolder({40});
    main().File.SetListIndex(0);
    const int beeps = toolkit::detail::ApplicationProbe::BeepCount();
    // The one picture is both the first and the last, so each direction beeps once.
    Release(Qt::Key_Right);
    Release(Qt::Key_Left);
    EXPECT_EQ(toolkit::detail::ApplicationProbe::BeepCount(), beeps + 2);
    EXPECT_EQ(main().File.ListIndex(), 0);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 40);
}

TEST_F(ViewerTest, HoldingRightStepsOnceOnTheRealRelease) {
    OpenFolder({40, 60, 80});
    main().File.SetListIndex(0);
    for (int i = 0; i < 3; ++i) {
        QTest::sendKeyEvent(QTest::Press, ImageWidget(), Qt::Key_Right, QString(), Qt::NoModifier);
        // The final true marks the release as auto-repeat, as a held key produces it. QTest's key
        // functions cannot set that mark, so the event is built and sent by hand.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(ImageWidget(), &repeat);
    }
    // Three repeated releases have moved nothing; stepping on them would have run to the end of
    // the folder.
    EXPECT_EQ(main().File.ListIndex(), 0);
    Release(Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 1);
}

TEST_F(ViewerTest, CharacterKeysAndClicksCloseIt) {
    OpenFolder({40, 60});
    const struct {
        const char* what;
        // Gets the picture's widget and the black area around it, and acts on one of them.
        std::function<void(QWidget*, QWidget*)> act;
    } closers[] = {
        {"Esc", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Enter", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_Return); }},
        {"Space", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_Space); }},
        {"letter", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_A); }},
        {"digit", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_5); }},
        {"Backspace", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_Backspace); }},
        {"Tab", [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_Tab); }},
        // Qt names it Backtab; Windows types a Tab.
        {"Shift+Tab",
         [](QWidget* w, QWidget*) { QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier); }},
        // As X11 gives them: with the text the keyboard layout makes.
        {"Ctrl+C",
         [](QWidget* w, QWidget*) {
             // The text is given explicitly because the key name alone does not carry it: Ctrl+C
             // types the control character 3, and that counts as a character.
             QTest::sendKeyEvent(QTest::Click, w, Qt::Key_C, "\x03", Qt::ControlModifier);
         }},
        {"a comma", [](QWidget* w,
                       QWidget*) { QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Comma, ",", {}); }},
        {"Shift+A",
         [](QWidget* w, QWidget*) {
             QTest::sendKeyEvent(QTest::Click, w, Qt::Key_A, "A", Qt::ShiftModifier);
         }},
        {"a keypad digit",
         [](QWidget* w, QWidget*) {
             QTest::sendKeyEvent(QTest::Click, w, Qt::Key_7, "7", Qt::KeypadModifier);
         }},
        {"click on the picture",
         [](QWidget* w, QWidget*) { QTest::mouseClick(w, Qt::LeftButton); }},
        {"click on the black",
         [](QWidget*, QWidget* area) {
             // The picture is 60 by 30 in the middle of the screen, so a point two pixels from the
             // corner lies on the black.
             QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(2, 2));
         }},
    };
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.what);
        // From the second round on, this chooses the entry that is already selected, which must
        // open the viewer again after the close before.
        main().File.SetListIndex(1);
        ASSERT_TRUE(viewer().Visible());
        closer.act(ImageWidget(), viewer().ContainerWidget());
        EXPECT_FALSE(viewer().Visible());
        // Closing only hides the form. The picture is let go, and the list keeps its selection so
        // that the user comes back to the same file.
        EXPECT_TRUE(viewer().Loaded());
        EXPECT_TRUE(viewer().Picture1.GetPicture().IsEmpty());
        EXPECT_EQ(main().File.ListIndex(), 1);
    }
}

TEST_F(ViewerTest, KeysWithoutACharacterDoNothing) {
    OpenFolder({40, 60});
    main().File.SetListIndex(0);
    const int beeps = toolkit::detail::ApplicationProbe::BeepCount();
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown,
                        Qt::Key_F1, Qt::Key_F5, Qt::Key_Shift, Qt::Key_Control}) {
        // A click is a press and a release, so this also shows that the release handler passes
        // over keys other than the arrows.
        QTest::keyClick(ImageWidget(), key);
        EXPECT_TRUE(viewer().Visible()) << key;
        EXPECT_EQ(main().File.ListIndex(), 0) << key;
    }
    // Keys that yield no character on Windows, with the text X11 gives them all the same.
    const struct {
        const char* what;
        Qt::Key key;
        // Several entries carry text, such as 7f for Delete or "a" for Alt+A, so a key with text
        // is not enough to close the viewer. The key and its modifiers decide as well: a plain 5
        // closes it, Alt+5 does not.
        const char* text;
        Qt::KeyboardModifiers modifiers;
    } noCharacter[] = {
        {"Delete", Qt::Key_Delete, "\x7f", Qt::NoModifier},
        {"keypad Delete", Qt::Key_Delete, "\x7f", Qt::KeypadModifier},
        {"Insert", Qt::Key_Insert, "", Qt::NoModifier},
        {"Alt+A", Qt::Key_A, "a", Qt::AltModifier},
        {"Alt+5", Qt::Key_5, "5", Qt::AltModifier},
        {"Alt+Space", Qt::Key_Space, " ", Qt::AltModifier},
        {"Page Up", Qt::Key_PageUp, "", Qt::NoModifier},
        {"F12", Qt::Key_F12, "", Qt::NoModifier},
        {"Ctrl+1", Qt::Key_1, "1", Qt::ControlModifier},
    };
    for (const auto& k : noCharacter) {
        QTest::sendKeyEvent(QTest::Click, ImageWidget(), k.key, k.text, k.modifiers);
        EXPECT_TRUE(viewer().Visible()) << k.what;
        EXPECT_EQ(main().File.ListIndex(), 0) << k.what;
    }
    // Taken over both loops: an ignored key is silent, unlike an arrow at the end of the folder.
    EXPECT_EQ(toolkit::detail::ApplicationProbe::BeepCount(), beeps);
}

TEST_F(ViewerTest, AfterACloseTheNextPictureHasItsOwnSize) {
    OpenFolder({40, 200});
    main().File.SetListIndex(1);
    // Calls the click handler directly to close the viewer. The 200 by 100 size must not carry
    // over to the 40 by 20 picture opened next.
    viewer().Form_Click();
    main().File.SetListIndex(0);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 40);
    EXPECT_EQ(viewer().Picture1.InnerHeight(), 20);
}

TEST_F(ViewerTest, ChoosingTheSelectedFileAgainOpensItAgain) {
    OpenFolder({40});
    main().File.SetListIndex(0);
    viewer().Form_Click();
    // The index does not change here, so opening cannot depend on a change of selection.
    main().File.SetListIndex(0);
    EXPECT_TRUE(viewer().Visible());
}

TEST_F(ViewerTest, AFileInADriveRootIsFound) {
    WritePicture(drives_.D() / "root.bmp", 30, 10);
    StartProgram();
    main().Drive.SetDrive("D:");
    // A root path already ends in a backslash, where a folder such as C:\pics does not, so joining
    // it with the file name is a case of its own. The check also shows that the list has followed
    // the drive.
    ASSERT_EQ(main().File.Path(), "D:\\");
    main().File.SetListIndex(0);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 30);
    EXPECT_EQ(viewer().Picture1.InnerHeight(), 10);
}

TEST_F(ViewerTest, AFileThatCannotBeShownSaysSoAndTheArrowsStepPastIt) {
    const std::string path = MakeFolder("mixed");
    WritePicture(HostC("mixed") / "a.bmp", 40, 20);
    testsupport::WriteBytes(HostC("mixed") / "b.jpg", "not a picture at all");
    WritePicture(HostC("mixed") / "c.bmp", 60, 30);
    WritePicture(HostC("mixed") / "d.bmp", 10, 10, "png");  // a PNG under a BMP name
    StartProgram();
    main().Dir.SetPath(path);
    // The list holds a, b, c and d as entries 0 to 3, so this starts on the file that is not a
    // picture.
    main().File.SetListIndex(1);
    ASSERT_TRUE(viewer().Visible());
    // The message is itself a picture in the same box, so it is centred by its own width like the
    // others.
    const toolkit::Picture notice = viewer().Picture1.GetPicture();
    EXPECT_FALSE(notice.IsEmpty());
    EXPECT_EQ(viewer().Picture1.Left(), (viewer().InnerWidth() - notice.Width()) / 2);
    Release(Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 2);
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 60);
    Release(Qt::Key_Right);
    EXPECT_EQ(main().File.ListIndex(), 3);
    // The PNG is 10 pixels wide, so another width means its content was refused in spite of the
    // BMP name.
    EXPECT_NE(viewer().Picture1.InnerWidth(), 10);
}

TEST_F(ViewerTest, TheMainWindowKeepsWorkingWhileTheViewerIsShown) {
    OpenFolder({40, 60});
    main().File.SetListIndex(0);
    // The choice is made while the viewer is up: it must change the picture in place, without
    // being closed first.
    main().File.SetListIndex(1);
    EXPECT_TRUE(viewer().Visible());
    EXPECT_EQ(viewer().Picture1.InnerWidth(), 60);
}

TEST_F(ViewerTest, AUserClickOnAFileOpensItOnce) {
    OpenFolder({40, 60});
    int opens = 0;
    // The program's own handler is kept and called from the counting one, so the click still opens
    // the viewer.
    auto open = main().File.OnClick;
    main().File.OnClick = [&] {
        ++opens;
        open();
    };
    QWidget* list = main().File.Widget();
    // This is the object name Qt gives the inner widget of a scroll area. Mouse events must go to
    // it, as it is what lies under the pointer.
    auto* view = list->findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_NE(view, nullptr);
    main().Window()->activateWindow();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 5));
    // One click both selects the row and clicks it; the two together must open the file only once.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(main().File.ListIndex(), 0);
    EXPECT_TRUE(viewer().Visible());
    viewer().Form_Click();
    // The row is already selected now, so only the click itself can open the file.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(viewer().Visible());
}

}  // namespace

namespace {

QString AccessibleName(QWidget* widget) {
    // Asks the interface that a screen reader gets instead of the widget's property, so a name
    // worked out by the interface counts too.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// A screen reader hears the file shown, its window says it too, and a picture that cannot be
// shown is told with the viewer's message.
TEST_F(ViewerTest, TellsAScreenReaderTheFileShownAtEachStep) {
    const std::string path = MakeFolder("named");
    WritePicture(HostC("named") / "a.bmp", 40, 20);
    testsupport::WriteBytes(HostC("named") / "b.jpg", "not a picture at all");
    WritePicture(HostC("named") / "c.bmp", 60, 30);
    StartProgram();
    main().Dir.SetPath(path);
    main().File.SetListIndex(0);
    EXPECT_EQ(AccessibleName(ImageWidget()), "a.bmp");
    EXPECT_EQ(AccessibleName(viewer().Window()), "a.bmp");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ImageWidget())->role(), QAccessible::Graphic);
    struct Step {
        int key;
        const char* name;
    };
    // The notice is reached once from the left and once from the right, and c.bmp between them
    // shows that the message does not stick to the next name.
    for (const Step& step :
         {Step{Qt::Key_Right, "b.jpg この画像は表示できません。"}, Step{Qt::Key_Right, "c.bmp"},
          Step{Qt::Key_Left, "b.jpg この画像は表示できません。"}}) {
        Release(step.key);
        EXPECT_EQ(AccessibleName(ImageWidget()).toStdString(), step.name);
        EXPECT_EQ(AccessibleName(viewer().Window()).toStdString(), step.name);
    }
}

}  // namespace
