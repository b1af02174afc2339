// Every window is laid out in twips, fifteen to a pixel: one table of every window's size and of
// every control's place in it.

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "about/frm_about.h"
#include "favorites/frm_add_delete.h"
#include "support/program_fixture.h"

namespace {

using Numbers = std::vector<int>;

// Only gives the test below a suite name of its own; the running program and its windows come from
// the base fixture.
class LayoutTest : public testsupport::ProgramTest {};

// Left, top, width and height in the container, in pixels.
Numbers Place(const toolkit::Control& control) {
    // The order here is the order of the four-number rows in the table, so both must change
    // together.
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}
// The two overloads of Inner let the table measure a form and a picture box alike, as width then
// height of the area inside.
Numbers Inner(const toolkit::Form& form) { return {form.InnerWidth(), form.InnerHeight()}; }
Numbers Inner(const toolkit::PictureBox& box) { return {box.InnerWidth(), box.InnerHeight()}; }

// All three windows are measured in one running program, through references taken once. Expected
// numbers are pixels, so a value in twips must be divided by fifteen before it goes into the
// table: 240 twips are 16 pixels.
TEST_F(LayoutTest, EveryWindowAndControlFollowsTheTwipsTable) {
    StartProgram();
    main_window::frmMain& m = main();
    about::frmAbout& a = program().About();
    favorites::frmAddDelete& d = program().AddDelete();
    // The measurements are lambdas, so nothing is read until the loop calls them. Rows may hold
    // one, two or four numbers, but both vectors of a row need the same length to compare equal.
    // The Command1 buttons are 97 by 89 at steps of 96 and 88, so neighbours overlap by one pixel.
    const struct {
        std::string what;
        std::function<Numbers()> measured;
        Numbers expected;
    } cases[] = {
        // The main window.
        {"main window", [&] { return Inner(m); }, {369, 297}},
        {"main Picture3 inside", [&] { return Inner(m.Picture3); }, {70, 70}},
        {"main Picture4 inside width", [&] { return Numbers{m.Picture4.InnerWidth()}; }, {169 - 4}},
        {"main Command1(0)", [&] { return Place(m.Command1(0)); }, {0, 0, 97, 89}},
        {"main Command1(1)", [&] { return Place(m.Command1(1)); }, {96, 0, 97, 89}},
        {"main Command1(2)", [&] { return Place(m.Command1(2)); }, {0, 88, 97, 89}},
        {"main Command1(3)", [&] { return Place(m.Command1(3)); }, {96, 88, 97, 89}},
        {"main Command1(4)", [&] { return Place(m.Command1(4)); }, {0, 176, 97, 89}},
        {"main Command1(5)", [&] { return Place(m.Command1(5)); }, {96, 176, 97, 89}},
        // The frame starts 240 twips above the inner area, so the drive list stands at its top.
        {"main Drive top", [&] { return Numbers{m.Drive.Top()}; }, {16}},
        {"main Drive below the inner area's top",
         [&] {
             // Both points are mapped into the same window, so the window's own position cancels
             // out and only the distance between the drive list and the inner area remains.
             return Numbers{m.Drive.Widget()->mapTo(m.Window(), QPoint(0, 0)).y() -
                            m.ContainerWidget()->mapTo(m.Window(), QPoint(0, 0)).y()};
         },
         {0}},
        {"main VScroll1 left", [&] { return Numbers{m.VScroll1.Left()}; }, {344}},
        // The About box.
        {"About box", [&] { return Inner(a); }, {382, 84}},
        {"About txtDisclaimer", [&] { return Place(a.txtDisclaimer); }, {112, 64, 161, 18}},
        {"About txtHttp", [&] { return Place(a.txtHttp); }, {112, 48, 161, 17}},
        {"About picIcon", [&] { return Place(a.picIcon); }, {16, 16, 36, 36}},
        {"About cmdOK", [&] { return Place(a.cmdOK); }, {284, 56, 87, 23}},
        {"About Label2", [&] { return Place(a.Label2); }, {64, 64, 41, 17}},
        {"About Label1", [&] { return Place(a.Label1); }, {64, 48, 41, 17}},
        {"About lblTitle", [&] { return Place(a.lblTitle); }, {64, 16, 305, 17}},
        {"About lblVersion", [&] { return Place(a.lblVersion); }, {64, 32, 305, 17}},
        // The delete dialog.
        {"delete dialog", [&] { return Inner(d); }, {403, 241}},
        {"delete Label1", [&] { return Place(d.Label1); }, {8, 8, 385, 25}},
        {"delete List1", [&] { return Place(d.List1); }, {8, 32, 385, 130}},
        {"delete Command1", [&] { return Place(d.Command1); }, {16, 168, 121, 25}},
        {"delete Frame1", [&] { return Place(d.Frame1); }, {8, 192, 385, 9}},
        {"delete cmdOK", [&] { return Place(d.cmdOK); }, {208, 208, 81, 25}},
        {"delete cmdCancel", [&] { return Place(d.cmdCancel); }, {304, 208, 81, 25}},
    };
    // EXPECT_EQ goes on after a mismatch, so one run names every control that is out of place.
    for (const auto& c : cases) EXPECT_EQ(c.measured(), c.expected) << c.what;
}

}  // namespace
