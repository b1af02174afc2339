#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "toolkit/window/widgets.h"

namespace {

using toolkit::Twips;

class ButtonsTest : public ::testing::Test {
  protected:
    void ShowForm() {
        form.Show();
        ASSERT_TRUE(testsupport::Activate(form.Window()));
    }
    // The ASSERT leaves only this helper: if the focus does not come, the test is marked failed
    // and goes on.
    static void Focus(toolkit::Control& control) {
        control.SetFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return control.HasFocus(); }));
    }

    toolkit::Form form{{"test", toolkit::BorderStyle::FixedDialog, 6000, 3000}};
};

TEST_F(ButtonsTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    toolkit::CommandButton first(form, Twips{0, 0, 1200, 375}, "first");
    toolkit::CommandButton second(form, Twips{1500, 0, 1200, 375}, "second");
    toolkit::CommandButton ok(form, Twips{3000, 0, 1200, 375}, "OK");
    toolkit::TextBox text(form, Twips{0, 600, 2000, 300});
    std::vector<std::string> pressed;
    first.OnClick = [&] { pressed.push_back("first"); };
    second.OnClick = [&] { pressed.push_back("second"); };
    ok.OnClick = [&] { pressed.push_back("OK"); };
    ShowForm();
    const struct {
        const char* what;
        toolkit::Control* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> pressed;
    } cases[] = {
        {"Enter on a button, no default", &second, Qt::Key_Return, Qt::NoModifier, {"second"}},
        {"the keypad's Enter", &first, Qt::Key_Enter, Qt::KeypadModifier, {"first"}},
        {"Enter outside a button, no default", &text, Qt::Key_Return, Qt::NoModifier, {}},
    };
    // No default button is set yet, so Enter in the text box presses nothing; an empty list says
    // so.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Focus(*c.focus);
        pressed.clear();
        QTest::keyClick(c.focus->Widget(), c.key, c.modifiers);
        EXPECT_EQ(pressed, c.pressed);
    }
    // From here on the form has a default, so the table above has to run first.
    form.SetDefaultButton(&ok);
    const struct {
        const char* what;
        toolkit::Control* focus;
        std::vector<std::string> pressed;
    } withDefault[] = {
        {"the focused button, not the default", &first, {"first"}},
        {"the default, where no button has the focus", &text, {"OK"}},
        {"the default with the focus", &ok, {"OK"}},
    };
    for (const auto& c : withDefault) {
        SCOPED_TRACE(c.what);
        Focus(*c.focus);
        pressed.clear();
        QTest::keyClick(c.focus->Widget(), Qt::Key_Return);
        EXPECT_EQ(pressed, c.pressed);
    }
}

TEST_F(ButtonsTest, AMnemonicPressesTheButtonAtOnce) {
    toolkit::CommandButton stop(form, Twips{0, 0, 1200, 375}, "中止(&S)");
    toolkit::CommandButton show(form, Twips{1500, 0, 1200, 375}, "表示(&V)");
    toolkit::TextBox text(form, Twips{0, 600, 2000, 300});
    int stops = 0, shows = 0;
    stop.OnClick = [&] { ++stops; };
    show.OnClick = [&] { ++shows; };
    ShowForm();
    Focus(text);
    QTest::keyClick(text.Widget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(stops, 1);  // by the time the key is handled, not a tenth of a second later
    QTest::keyClick(text.Widget(), Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(stops, 1);
    stop.SetEnabled(false);
    // The key goes to whatever has the focus now, since a press may have moved it from the text
    // box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(stops, 1);
}

// The thumbnail buttons of the grid: 97 x 89 pixels, a 70-pixel picture above the caption.
class PictureButtonTest : public ButtonsTest {
  protected:
    PictureButtonTest() {
        QImage square(70, 70, QImage::Format_RGB32);
        square.fill(Qt::white);
        button.SetPicture(toolkit::Picture(square));
    }
    // Leaves the caption set on the button. The common pixel format lets two drawings be compared
    // directly.
    static QImage Drawn(toolkit::CommandButton& on, const std::string& caption) {
        on.SetCaption(caption);
        return on.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Drawn(const std::string& caption) { return Drawn(button, caption); }
    // The rectangle of the pixels where two drawings differ.
    static QRect Differing(const QImage& a, const QImage& b) {
        // Starts as a null rectangle, which a union ignores, so equal drawings give an empty
        // result. Both images must have the same size, as the loops follow a's.
        QRect differing;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) differing |= QRect(x, y, 1, 1);
            }
        }
        return differing;
    }

    // Which pixels of the ink differ from the empty button, row by row, from its top left.
    static std::vector<std::string> Shape(const QImage& drawn, const QImage& none) {
        // Cropping to the ink takes its position out of the comparison, so buttons of different
        // heights can be matched. Without ink the bottom lies above the top and the result is
        // empty.
        const QRect ink = Differing(drawn, none);
        std::vector<std::string> rows;
        // QRect's bottom() and right() are the last pixels inside, hence <=.
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            std::string row;
            for (int x = ink.left(); x <= ink.right(); ++x) {
                row += drawn.pixel(x, y) != none.pixel(x, y) ? '#' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // 1455 / 15 = 97 and 1335 / 15 = 89 pixels. Declared in the derived fixture, so it is
    // destroyed before the base's form.
    toolkit::CommandButton button{form, Twips{0, 0, 1455, 1335}, "", true};
};

TEST_F(PictureButtonTest, DrawsTheCaptionWholeInsideTheButton) {
    ShowForm();
    const QImage none = Drawn("");
    // Below the picture and inside the 2-pixel border: nothing cut at any edge, descenders
    // and the low line included.
    const QRect inside(2, 72, 93, 15);
    for (const std::string caption :
         {"gjpqy_gjpq...", "日本語の画像ファイル...", "WWWWWWWWWW...", "a_b.bmp", "a&b.bmp"}) {
        SCOPED_TRACE(caption);
        const QRect ink = Differing(Drawn(caption), none);
        EXPECT_FALSE(ink.isEmpty());
        // The allowed area is 97 - 2 x 2 = 93 wide, starts at 2 + 70 = 72 and ends at the lower
        // border: 89 - 2 - 72 = 15 high.
        EXPECT_TRUE(inside.contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
}

TEST_F(PictureButtonTest, AControlCharacterInTheCaptionShowsAsAMarkOnTheOneLine) {
    ShowForm();
    // Equal pixels mean the newline became U+FFFD, neither breaking the line nor vanishing.
    EXPECT_TRUE(Drawn("new\nline") == Drawn("new\uFFFDline"));
    EXPECT_TRUE(Drawn("tab\there") == Drawn("tab\uFFFDhere"));
}

TEST_F(PictureButtonTest, NothingOfTheCaptionIsCutOff) {
    // The same caption on a button with room to spare: had the grid's button cut anything off,
    // the ink would differ.
    toolkit::CommandButton tall(form, Twips{1500, 0, 1455, 2400}, "", true);
    tall.SetPicture(button.GetPicture());
    ShowForm();
    const QImage none = Drawn("");
    // The taller button needs an empty drawing of its own, as Differing wants equal sizes.
    const QImage tallNone = Drawn(tall, "");
    for (const std::string caption : {"gjpqy_gjpq...", "a_b.bmp", "日本語の画像ファイル..."}) {
        EXPECT_EQ(Shape(Drawn(caption), none), Shape(Drawn(tall, caption), tallNone)) << caption;
    }
}

TEST_F(PictureButtonTest, EveryCharacterOfTheCaptionIsDrawn) {
    ShowForm();
    const struct {
        std::string caption;
        std::vector<std::string> variants;  // each differs from the caption in one character
    } cases[] = {
        {"日本語の画像ファイル...",
         {"猫本語の画像ファイル...", "日本語猫画像ファイル...", "日本語の画猫ファイル...",
          "日本語の画像フ猫イル...", "日本語の画像ファイ猫...", "日本語の画像ファイル.."}},
        {"gjpqy_gjpq...", {"gjpqy gjpq...", "gjpqy_gjpa...", "ajpqy_gjpq..."}},
        {"a&b.bmp", {"ab.bmp", "a&&b.bmp"}},
    };
    for (const auto& c : cases) {
        const QImage drawn = Drawn(c.caption);
        for (const std::string& variant : c.variants) {
            // Equal drawings would mean that the character they differ in is not visible;
            // "ab.bmp", for one, is what a swallowed ampersand would leave.
            EXPECT_NE(Drawn(variant), drawn) << c.caption << " drawn as " << variant;
        }
    }
    // Drawn() left the last variant on the button. The caption must read back with its single
    // ampersand.
    button.SetCaption("a&b.bmp");
    EXPECT_EQ(button.Caption(), "a&b.bmp");
}

TEST_F(PictureButtonTest, TheFocusMarkIsDottedAroundThePictureAndLeavesItAlone) {
    QImage red(70, 70, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    button.SetPicture(toolkit::Picture(red));
    toolkit::CommandButton other(form, Twips{1500, 0, 1000, 375}, "other");
    ShowForm();
    Focus(other);
    const QImage plain = Drawn("a.bmp");
    Focus(button);
    const QImage focused = Drawn("a.bmp");
    // The picture, centred across the 93 pixels inside the edge, keeps its colour but on the
    // row the mark crosses.
    const QRect picture(13, 2, 70, 70);
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
        for (int x = picture.left(); x <= picture.right(); ++x) {
            if (y == 3) continue;
            ASSERT_EQ(focused.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
        }
    }
    // The mark runs round one pixel inside the edge, every other pixel.
    EXPECT_EQ(Differing(focused, plain), QRect(3, 3, 91, 83));
    EXPECT_NE(focused.pixel(3, 41), plain.pixel(3, 41));
    EXPECT_EQ(focused.pixel(3, 40), plain.pixel(3, 40));
}

TEST_F(PictureButtonTest, TheFaceIsFlatInTheButtonColourAsTheCanvasAroundAPictureIs) {
    toolkit::CommandButton other(form, Twips{1500, 0, 1000, 375}, "other");
    ShowForm();
    Focus(other);
    const QImage drawn = Drawn("");
    const QRgb face = button.Widget()->palette().color(QPalette::Button).rgb();
    // Everything inside the 2-pixel edge but the picture.
    for (int y = 2; y < 87; ++y) {
        for (int x = 2; x < 95; ++x) {
            if (QRect(13, 2, 70, 70).contains(x, y)) continue;
            ASSERT_EQ(drawn.pixel(x, y), face) << x << "," << y;
        }
    }
}

TEST_F(PictureButtonTest, EveryCaptionOfTheGridIsDrawnAtOneSize) {
    ShowForm();
    const QImage none = Drawn("");
    // The ink of each is a tall character and what stands within its height (blanks, capitals,
    // full stops), so that one size gives one height of ink whatever the width.
    const QRect shortName = Differing(Drawn("日..."), none);
    for (const std::string caption : {"日　　　　　　　　　...", "日WWWWWWWWW...", "日EEE..."}) {
        const QRect ink = Differing(Drawn(caption), none);
        EXPECT_EQ(ink.top(), shortName.top()) << caption;
        EXPECT_EQ(ink.height(), shortName.height()) << caption;
    }
}

}  // namespace
