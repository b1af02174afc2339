#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "about/frm_about.h"
#include "support/program_fixture.h"
#include "toolkit/window/application.h"

namespace {

using testsupport::WaitUntil;

// Counts the times a widget is shown, so a test can tell that a window never appeared.
class ShowCounter : public QObject {
  public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// Clicks the middle of a control as the platform reports a click to its window.
void ClickThroughWindow(const toolkit::Control& control) {
    QWidget* widget = control.Widget();
    QWindow* window = widget->window()->windowHandle();
    const QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

class AboutBoxTest : public testsupport::ProgramTest {
  protected:
    // Starts the program as the executable does, counting the About box's Load runs.
    void StartCountingLoads() {
        program_ = std::make_unique<app::Program>();
        auto load = about().OnLoad;
        about().OnLoad = [this, load] {
            ++loads_;
            load();
        };
        program_->Start();
    }

    about::frmAbout& about() { return program_->About(); }

    // Chooses the menu command, which returns only once the box is hidden again; `whileShown`
    // runs meanwhile, from inside the modal loop, and must close the box.
    void OpenFromMenu(const std::function<void()>& whileShown) {
        bool ran = false;
        // Owned here, so that a command which returns at once cannot leave it to fire later.
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            const bool shown = WaitUntil([&] { return about().Visible(); });
            EXPECT_TRUE(shown);
            // Offscreen, a window shown again is still the platform's focus window from
            // before, so the activation that shortcuts need never reaches the widgets.
            if (!about().Window()->isActiveWindow()) {
                QApplication::setActiveWindow(about().Window());
            }
            if (shown) whileShown();
            ran = true;
            EXPECT_FALSE(about().Visible()) << "the box is still shown";
            // Whatever went wrong above, the modal loop must end for the test to go on.
            if (about().Visible()) about().Hide();
        });
        inside.start(0);
        main().mnuHelp_About.Choose();
        EXPECT_TRUE(ran) << "the command returned before the box was closed";
        if (about().Visible()) about().Hide();
    }

    // The box's texts as the user reads them.
    std::string Texts() {
        return about().Caption() + "|" + about().lblTitle.Caption() + "|" +
               about().lblVersion.Caption() + "|" + about().txtHttp.Text() + "|" +
               about().txtDisclaimer.Text();
    }

    int loads_ = 0;
};

TEST_F(AboutBoxTest, LoadsHiddenAtStartUpWithTheTextsOfTheMetadata) {
    StartCountingLoads();
    EXPECT_EQ(loads_, 1);
    EXPECT_TRUE(about().Loaded());
    EXPECT_FALSE(about().Visible());
    EXPECT_EQ(about().Caption(), "Orvindelのバージョン情報");
    // Two plain spaces after each Japanese word.
    EXPECT_EQ(about().lblTitle.Caption(), "ソフトウェア\x20\x20Orvindel");
    // The integers, never the version string of the metadata.
    EXPECT_EQ(about().lblVersion.Caption(),
              "バージョン\x20\x20"
              "1.7");
    ASSERT_EQ(toolkit::App::FileVersion(), "1.07");
    EXPECT_EQ(about().txtHttp.Text(), toolkit::App::Comments());
    EXPECT_EQ(about().txtDisclaimer.Text(), toolkit::App::LegalCopyright());
    EXPECT_EQ(about().Label1.Caption(), "HP");
    EXPECT_EQ(about().Label2.Caption(), "著作権");
    EXPECT_EQ(about().cmdOK.Caption(), "OK");
}

TEST_F(AboutBoxTest, ShowsTheMainWindowsIcon) {
    StartCountingLoads();
    ASSERT_FALSE(main().Icon().IsEmpty());
    EXPECT_TRUE(about().picIcon.GetPicture().SameAs(main().Icon()));
    // Automatic sizing: the icon's 32 x 32 inside the box's border.
    EXPECT_EQ(about().picIcon.InnerWidth(), 32);
    EXPECT_EQ(about().picIcon.InnerHeight(), 32);
    // And in the title bar: a window without one shows a blank square there.
    EXPECT_TRUE(about().Icon().SameAs(main().Icon()));
}

// Its places and sizes are in the one table of every window's (tests/app/layout_test.cpp).
TEST_F(AboutBoxTest, TheTextsAreReadOnlyOnTheButtonFace) {
    StartCountingLoads();
    for (const toolkit::TextBox* box : {&about().txtHttp, &about().txtDisclaimer}) {
        EXPECT_TRUE(box->ReadOnly());
        EXPECT_EQ(box->BackColor(), toolkit::colors::kButtonFace);
    }
}

TEST_F(AboutBoxTest, OpensModalFromTheMenuWithTheFocusOnOk) {
    testsupport::WritePicture(drives_.C() / "a.bmp", 4, 4);
    StartCountingLoads();
    ASSERT_TRUE(main().cmdShow.Enabled());
    int showClicks = 0;
    main().cmdShow.OnClick = [&] { ++showClicks; };
    OpenFromMenu([&] {
        EXPECT_TRUE(about().Visible());
        EXPECT_EQ(QApplication::activeModalWidget(), about().Window());
        EXPECT_EQ(about().Window()->parentWidget(), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return about().cmdOK.HasFocus(); }));
        // The main window takes no input meanwhile. A click through the platform's window,
        // where modality is enforced; a click sent to the widget itself would skip it.
        ClickThroughWindow(main().cmdShow);
        about().cmdOK.Press();
    });
    EXPECT_EQ(showClicks, 0);
    EXPECT_TRUE(main().Visible());
    // Once the box is gone, the same click goes through.
    ClickThroughWindow(main().cmdShow);
    EXPECT_EQ(showClicks, 1);
}

TEST_F(AboutBoxTest, EveryWayOfClosingHidesItAndKeepsItLoaded) {
    StartCountingLoads();
    const std::string texts = Texts();
    struct Way {
        const char* name;
        std::function<void(about::frmAbout&)> close;
    } ways[] = {
        {"OK clicked",
         [](about::frmAbout& box) { QTest::mouseClick(box.cmdOK.Widget(), Qt::LeftButton); }},
        {"Enter on OK",
         [](about::frmAbout& box) { QTest::keyClick(box.cmdOK.Widget(), Qt::Key_Return); }},
        {"Enter on a text box",
         [](about::frmAbout& box) {
             box.txtHttp.SetFocus();
             QTest::keyClick(box.txtHttp.Widget(), Qt::Key_Return);
         }},
        {"keypad Enter",
         [](about::frmAbout& box) {
             QTest::keyClick(box.cmdOK.Widget(), Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"Esc", [](about::frmAbout& box) { QTest::keyClick(box.cmdOK.Widget(), Qt::Key_Escape); }},
        {"Esc on a text box",
         [](about::frmAbout& box) {
             box.txtDisclaimer.SetFocus();
             QTest::keyClick(box.txtDisclaimer.Widget(), Qt::Key_Escape);
         }},
        {"close box", [](about::frmAbout& box) { box.Window()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        OpenFromMenu([&] {
            EXPECT_EQ(Texts(), texts);
            way.close(about());
        });
        EXPECT_TRUE(about().Loaded());
        EXPECT_EQ(Texts(), texts);
    }
    // Opened seven times, loaded once: nothing is read again.
    EXPECT_EQ(loads_, 1);
    EXPECT_TRUE(main().Loaded());
}

TEST_F(AboutBoxTest, ShutdownUnloadsItWhetherOrNotItWasShown) {
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened once" : "never opened");
        StartCountingLoads();
        ShowCounter counter(about().Window());
        if (opened) OpenFromMenu([&] { about().cmdOK.Press(); });
        EXPECT_TRUE(main().Unload());
        EXPECT_FALSE(about().Loaded());
        EXPECT_FALSE(main().Loaded());
        EXPECT_EQ(counter.shows, opened ? 1 : 0);
        EXPECT_EQ(loads_, 1);
        program_.reset();
        loads_ = 0;
    }
}

// Load on a box of its own, fed texts that the real metadata does not hold.
TEST(AboutLoadTest, FillsTheTextsItIsGivenAndLeavesEmptyOnesEmpty) {
    struct Case {
        const char* name;
        about::AboutTexts texts;
        const char* caption;
        const char* title;
        const char* version;
    } cases[] = {
        {"all set",
         {"Orvindel", 1, 7, "https://home", "(C) us"},
         "Orvindelのバージョン情報",
         "ソフトウェア  Orvindel",
         "バージョン  1.7"},
        {"empty comments",
         {"Orvindel", 1, 7, "", "(C) us"},
         "Orvindelのバージョン情報",
         "ソフトウェア  Orvindel",
         "バージョン  1.7"},
        {"empty copyright",
         {"Orvindel", 1, 7, "https://home", ""},
         "Orvindelのバージョン情報",
         "ソフトウェア  Orvindel",
         "バージョン  1.7"},
        {"empty title",
         {"", 1, 7, "", ""},
         "のバージョン情報",
         "ソフトウェア  ",
         "バージョン  1.7"},
        {"two-digit minor",
         {"X", 2, 10, "h", "c"},
         "Xのバージョン情報",
         "ソフトウェア  X",
         "バージョン  2.10"},
        {"zero minor",
         {"X", 3, 0, "h", "c"},
         "Xのバージョン情報",
         "ソフトウェア  X",
         "バージョン  3.0"},
    };
    const toolkit::Picture icon(QImage(16, 8, QImage::Format_ARGB32));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        about::frmAbout box;
        box.OnLoad = [&] { box.Form_Load(icon, c.texts); };
        box.OnUnload = [&](bool& cancel) { box.Form_Unload(cancel); };
        box.Hide();
        EXPECT_EQ(box.Caption(), c.caption);
        EXPECT_EQ(box.lblTitle.Caption(), c.title);
        EXPECT_EQ(box.lblVersion.Caption(), c.version);
        EXPECT_EQ(box.txtHttp.Text(), c.texts.comments);
        EXPECT_EQ(box.txtDisclaimer.Text(), c.texts.legalCopyright);
        EXPECT_TRUE(box.picIcon.GetPicture().SameAs(icon));
        EXPECT_EQ(box.picIcon.InnerWidth(), 16);
        EXPECT_EQ(box.picIcon.InnerHeight(), 8);
        EXPECT_TRUE(box.Unload());
    }
}

}  // namespace

namespace {

// Qt's own texts are Japanese like the program's, whatever the locale: the menu a right click
// opens on the About box's read-only texts, and the scroll bar's.
TEST_F(AboutBoxTest, QtsOwnMenusSpeakJapanese) {
    StartCountingLoads();
    auto* text = qobject_cast<QLineEdit*>(about().txtHttp.Widget());
    ASSERT_NE(text, nullptr);
    const std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) captions << action->text().section('\t', 0, 0);
    }
    EXPECT_TRUE(captions.contains("コピー(&C)")) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains("すべてを選択")) << captions.join('|').toStdString();
    EXPECT_EQ(QCoreApplication::translate("QScrollBar", "Scroll here").toStdString(),
              "ここにスクロール");
}

}  // namespace
