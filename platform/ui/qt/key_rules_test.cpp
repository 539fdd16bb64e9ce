// The rules of the keys, the refusals and the drags that hold in every window
// the frontend draws, tried on the real widgets: Alt with a key never types;
// Enter closes a dropped list whatever it marks; a refusal gives the focus
// back to the control and the cell refused; a drag keeps the block it makes,
// and one held at a grid's edge scrolls on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;
using kit::Step;

// A window of everything a person types into, a list with nothing chosen,
// a grid of dates and a button with an access key.
class FrmTyped : public Form {
  public:
    FrmTyped() : Form("FrmTyped") {
        Caption("Typed");
        Width(9000);
        Height(5200);
        cmbMonth.Style(ComboBox::vbComboDropdownList);
        cmbMonth.Move(120, 120, 2400, 315);
        txtAdjustment.Move(2640, 120, 2400, 315);
        cmbPlace.Move(5160, 120, 2400, 315);
        dtpIssued.Move(120, 540, 2400, 315);
        grd.Move(120, 960, 8600, 2800);
        cmdSave.Caption("&Save");
        cmdSave.Move(7500, 3960, 1200, 375);
        cmdSave.onClick = [this] { ++saves; };
        onLoad = [this] {
            cmbMonth.AddItem("April");
            cmbMonth.AddItem("May");
            cmbPlace.AddItem("Nagpur");
            dtpIssued.Value(vb::DateSerial(2016, 6, 15));
            grd.MaxCols(2);
            grd.MaxRows(3);
            for (int row = 1; row <= 3; ++row) {
                grd.Col(1);
                grd.Row(row);
                grd.CellType(grid::CellTypeDate);
                grd.Col(2);
                grd.CellType(grid::CellTypeEdit);
            }
        };
    }
    ComboBox cmbMonth{this, "cmbMonth"};
    TextBox txtAdjustment{this, "txtAdjustment"};
    ComboBox cmbPlace{this, "cmbPlace"};
    DTPicker dtpIssued{this, "dtpIssued"};
    grid::Spread grd{this, "grd"};
    CommandButton cmdSave{this, "cmdSave"};
    int saves = 0;
};

// A long sheet with its first column frozen.
class FrmSheet : public Form {
  public:
    FrmSheet() : Form("FrmSheet") {
        Caption("Sheet");
        Width(7000);
        Height(4000);
        grd.Move(120, 120, 6600, 3000);
        onLoad = [this] {
            grd.MaxRows(400);
            grd.MaxCols(12);
            for (int row = 1; row <= 400; ++row) {
                grd.SetText(1, row, "E" + std::to_string(1000 + row));
                for (int col = 2; col <= 12; ++col)
                    grd.SetText(col, row, std::to_string(row * col));
            }
            grd.ColsFrozen(1);
        };
    }
    grid::Spread grd{this, "grd"};
};

using KeyRulesTest = DriverTest;

// The block selected, as {first col, first row, last col, last row}.
std::vector<int> block(const grid::Spread& g) {
    if (g.SelectionCount() != 1) return {};
    const grid::Block b = g.GetSelection(0);
    return {b.col, b.row, b.col2, b.row2};
}

// Alt with a letter or a figure that is no access key of the window types
// nothing, in a box, a box with a list, a date and a grid's cell; Alt with
// the access key presses its button, and the keys typed without Alt still
// type.
TEST_F(KeyRulesTest, AltWithAKeyNeverTypes) {
    FrmTyped form;
    std::string adjustment, place, cell, issued;
    bool cellOpened = true;
    const std::string failure =
        kit::runScript({when(
                            "the window is up", [&] { return kit::windowReady(form); },
                            [&] {
                                kit::click(form, form.txtAdjustment);
                                kit::typeText("5");
                                kit::pressKey('Q', vbAltMask);
                                kit::pressKey('X', vbAltMask);
                                kit::pressKey('7', vbAltMask);
                                kit::pressKey('Q', vbAltMask | vbShiftMask);
                                kit::typeText("0");
                                adjustment = form.txtAdjustment.Text();
                                kit::click(form, form.cmbPlace);
                                kit::typeText("Nagpur");
                                kit::pressKey('P', vbAltMask);
                                place = form.cmbPlace.Text();
                                kit::click(form, form.dtpIssued);
                                kit::pressKey('1', vbAltMask);
                                kit::pressKey(vbKeySpace, vbAltMask);
                                kit::clickGridCell(form, form.grd, 2, 1);
                                kit::pressKey('C', vbAltMask);
                                cellOpened = kit::gridCell(form, form.grd, 2, 1)->editing;
                                kit::typeText("ok");
                                kit::pressKey(vbKeyReturn);
                                cell = form.grd.GetText(2, 1);
                                issued = vb::dateText(form.dtpIssued.date());
                                kit::pressKey('S', vbAltMask);
                            }),
                        // The button shows itself pressed a moment before it acts, as a
                        // click on it does.
                        when(
                            "Alt+S pressed Save", [&] { return form.saves > 0; },
                            [&] { kit::closeWindow(form); })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(adjustment, "50");
    EXPECT_EQ(place, "Nagpur");
    EXPECT_EQ(issued, "15/06/2016");
    EXPECT_FALSE(cellOpened) << "Alt+C opened the cell";
    EXPECT_EQ(cell, "ok");
    EXPECT_EQ(form.saves, 1);
}

// A list dropped down with Alt+Down on a box with nothing chosen marks no
// entry; Enter closes it all the same, the choice left as it was, and the
// next Alt+Down, Down and Enter choose the first entry.
TEST_F(KeyRulesTest, EnterClosesADroppedListWhateverItMarks) {
    FrmTyped form;
    bool openedEmpty = false, closed = false;
    int chosen = -2;
    std::string month;
    const std::string failure = kit::runScript(
        {when(
            "the window is up", [&] { return kit::windowReady(form); },
            [&] {
                kit::click(form, form.cmbMonth);
                if (kit::dropDownListOpen()) kit::pressKey(vbKeyEscape);
                kit::pressKey(vbKeyDown, vbAltMask);
                openedEmpty = kit::dropDownListOpen() && form.cmbMonth.ListIndex() < 0;
                kit::pressKey(vbKeyReturn);
                closed = !kit::dropDownListOpen();
                chosen = form.cmbMonth.ListIndex();
                kit::pressKey(vbKeyDown, vbAltMask);
                kit::pressKey(vbKeyDown);
                kit::pressKey(vbKeyReturn);
                month = form.cmbMonth.Text();
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(openedEmpty);
    EXPECT_TRUE(closed) << "the list stayed open";
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(month, "April");
}

// A cell that refuses what was typed says so in a message; once the
// message is closed the focus is back on that cell, not on the window's
// first control, so the person's next keys type the date again there.
TEST_F(KeyRulesTest, ARefusedCellKeepsTheFocus) {
    FrmTyped form;
    std::string message, focusAfter, typedAgain;
    const std::string failure = kit::runScript(
        {when(
             "the window is up", [&] { return kit::windowReady(form); },
             [&] {
                 kit::clickGridCell(form, form.grd, 1, 2);
                 kit::typeText("31/02/2015");
                 kit::pressKey(vbKeyDown);
             }),
         when(
             "the cell refuses the date", [] { return kit::messageBox().has_value(); },
             [&] {
                 message = kit::messageBox()->text;
                 kit::pressKey(vbKeyReturn);
             }),
         when(
             "the message is gone", [] { return !kit::messageBox(); }, [] {}),
         when(
             "the window has the keys", [&] { return kit::windowReady(form); },
             [&] {
                 const Control* focused = kit::focusedControl(form);
                 focusAfter = focused ? focused->Name() : "none";
                 kit::typeText("15042015");
                 kit::pressKey(vbKeyReturn);
                 typedAgain = form.grd.GetText(1, 2);
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_NE(message.find("\"31/02/2015\" is not a date"), std::string::npos) << message;
    EXPECT_EQ(focusAfter, "grd");
    EXPECT_EQ(typedAgain, "15/04/2015");
}

// A second drag that starts in the frozen column inside the block the first
// made shows its own block and keeps it once let go: what Delete clears
// then is that block, every cell of it, and nothing past it.
TEST_F(KeyRulesTest, ADragFromInsideTheBlockKeepsItsOwnBlock) {
    FrmSheet form;
    std::vector<int> first, second;
    std::vector<std::string> cleared;
    const std::string failure = kit::runScript(
        {when(
            "the sheet is up", [&] { return kit::windowReady(form); },
            [&] {
                kit::dragGridCells(form, form.grd, 1, 3, 3, 5);
                first = block(form.grd);
                kit::dragGridCells(form, form.grd, 1, 3, 4, 3);
                second = block(form.grd);
                EXPECT_TRUE(kit::gridCell(form, form.grd, 4, 3)->selected)
                    << "the block is drawn once let go";
                kit::pressKey(vbKeyDelete);
                for (int col = 1; col <= 5; ++col)
                    cleared.push_back(form.grd.GetText(col, 3) + "|" + form.grd.GetText(col, 4));
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(first, (std::vector<int>{1, 3, 3, 5}));
    EXPECT_EQ(second, (std::vector<int>{1, 3, 4, 3}));
    EXPECT_EQ(cleared, (std::vector<std::string>{"|E1004", "|8", "|12", "|16", "15|20"}));
}

// A drag to the grid's last row stops there and scrolls nothing; held past
// the bottom edge it scrolls down on its own, the block following, and the
// farther past the edge the faster; let go, the block stays and nothing
// scrolls any more. Past the right edge it scrolls sideways the same way.
TEST_F(KeyRulesTest, ADragHeldAtTheGridsEdgeScrollsOnAndTheBlockFollows) {
    FrmSheet form;
    int lastShown = 0, atEdge = 0;
    std::vector<int> near, far, kept, sideways;
    bool stillAfterRelease = false;
    auto lastRowShown = [&form] {
        int row = 1;
        while (row < 400 && kit::gridCell(form, form.grd, 2, row + 1)->shown) ++row;
        return row;
    };
    auto bottomRow = [&form] {
        const std::vector<int> b = block(form.grd);
        return b.empty() ? 0 : b[3];
    };
    // The largest step the bottom of the block took from one look to the
    // next, near the edge and far past it.
    int seen = 0, nearStep = 0, farStep = 0;
    auto stepped = [&](int& largest) {
        const int now = bottomRow();
        if (seen > 0) largest = std::max(largest, now - seen);
        seen = now;
        return now;
    };
    const std::string failure = kit::runScript(
        {when(
             "the sheet is up", [&] { return kit::windowReady(form); },
             [&] {
                 lastShown = lastRowShown();
                 const auto [width, height] = kit::gridCellsArea(form, form.grd);
                 ASSERT_TRUE(kit::pressGridCellToDrag(form, form.grd, 2, 2));
                 kit::moveGridDrag(width / 3, height - 20);
                 atEdge = bottomRow();
                 kit::moveGridDrag(width / 3, height);
             }),
         when(
             "the view scrolls down a little", [&] { return stepped(nearStep) >= lastShown + 10; },
             [&] {
                 near = block(form.grd);
                 seen = 0;
                 kit::moveGridDrag(kit::gridCellsArea(form, form.grd).first / 3,
                                   kit::gridCellsArea(form, form.grd).second + 200);
             }),
         when(
             "it goes on farther out", [&] { return stepped(farStep) >= near[3] + 100; },
             [&] {
                 far = block(form.grd);
                 kit::releaseGridDrag();
                 kept = block(form.grd);
                 const int shown = lastRowShown();
                 kit::redraw();
                 stillAfterRelease = lastRowShown() == shown;
                 ASSERT_TRUE(kit::pressGridCellToDrag(form, form.grd, 2, kept[3] - 2));
                 kit::moveGridDrag(kit::gridCellsArea(form, form.grd).first + 60,
                                   kit::gridCellsArea(form, form.grd).second / 2);
             }),
         when(
             "sideways too",
             [&] {
                 const std::vector<int> b = block(form.grd);
                 return !b.empty() && b[2] == 12;
             },
             [&] {
                 sideways = block(form.grd);
                 kit::releaseGridDrag();
                 kit::closeWindow(form);
             })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_GE(atEdge, lastShown - 1) << "the drag reaches the last row shown";
    EXPECT_LE(atEdge, lastShown) << "a drag inside the edge scrolls nothing";
    EXPECT_EQ(near[0], 2);
    EXPECT_EQ(near[1], 2) << "the block starts where the drag did";
    EXPECT_EQ(kept, far);
    // Far past the edge one step of the scroll takes many rows at once.
    EXPECT_GE(farStep, 10);
    EXPECT_TRUE(stillAfterRelease) << "the view scrolled on after the release";
    EXPECT_EQ(sideways[0], 2);
}

}  // namespace
}  // namespace tds::ui::qt
