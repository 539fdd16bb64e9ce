// A spreadsheet's habits in the grids of the windows, tried with real keys:
// Enter takes the figure typed and moves down a row, the frozen names of the
// multiple-entry grid are to read, and a paste past the grid's end says what
// it could not place.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/grid/spread.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiGridHabitsTest = HostGuiTest;

using At = std::pair<int, int>;

// `100` Enter `200` Enter from the cell (col, 1): each figure in its own
// row, and the active cell on the row below them. Gives the texts of rows 1
// and 2 and where the active cell went.
std::pair<std::vector<std::string>, At> typedDownwards(const ui::Form& w, grid::Spread& g,
                                                       int col) {
    kit::clickGridCell(w, g, col, 1);
    kit::typeText("100");
    kit::pressKey(ui::vbKeyReturn);
    kit::typeText("200");
    kit::pressKey(ui::vbKeyReturn);
    return {{g.GetText(col, 1), g.GetText(col, 2)}, {g.ActiveCol(), g.ActiveRow()}};
}

// In the multiple-entry grid Enter moves down; the frozen names take no
// typing, and Delete over a block holding names clears its amounts alone.
TEST_F(GuiGridHabitsTest, TheMultipleEntryGridMovesDownOnEnterAndKeepsItsNames) {
    std::pair<std::vector<std::string>, At> typed;
    std::vector<std::string> names, namesAfter;
    std::string cleared;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              ASSERT_GE(g.MaxRows(), 6);
              typed = typedDownwards(w, g, 2);
              for (int row = 4; row <= 6; ++row) names.push_back(g.GetText(1, row));
              kit::clickGridCell(w, g, 1, 4);
              kit::typeText("Ravi");
              kit::pressKey(ui::vbKeyReturn);
              kit::pressKey(ui::vbKeyDelete);
              kit::dragGridCells(w, g, 1, 5, 2, 6);
              kit::pressKey(ui::vbKeyDelete);
              for (int row = 4; row <= 6; ++row)
                  namesAfter.push_back(kit::gridCell(w, g, 1, row)->text);
              cleared = g.GetText(2, 5) + "|" + g.GetText(2, 6);
              kit::click(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(typed.first, (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(typed.second, (At{2, 3}));
    EXPECT_EQ(namesAfter, names);
    EXPECT_EQ(cleared, "|");
}

// Three rows of three values pasted on the last cell of the multiple-entry
// grid: the one that fits is kept, and one message says what was not pasted.
TEST_F(GuiGridHabitsTest, APastePastTheGridsEndSaysWhatWasNotPasted) {
    std::string told, kept;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [] {
              auto& w = *multipleEntry();
              kit::clickGridCell(w, w.fpGrid, 2, 1);
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              ASSERT_TRUE(kit::copyInAnotherProgram("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n"));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the paste is told", [] { return kit::messageBox().has_value(); },
          [&] {
              told = kit::messageBox()->text;
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the message has gone", [] { return multipleEntry() && !kit::messageBox(); },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              kept = g.GetText(g.MaxCols(), g.MaxRows());
              kit::click(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(told, "8 of the 9 values copied were not pasted: the grid ends before them.");
    EXPECT_EQ(kept, "a");
}

// In a new challan's distribution Enter moves down the depositing amounts.
TEST_F(GuiGridHabitsTest, TheChallanDistributionMovesDownOnEnter) {
    auto entry = [] { return readyWindow<frmChallanAddEdit>("frmChallanAddEdit"); };
    std::pair<std::vector<std::string>, At> typed;
    const std::string failure =
        tour({{"choose the challans", [] { return true; },
               [] { EXPECT_TRUE(kit::chooseHostMenuEntry("C&hallans...")); }},
              {"the register is up", [] { return readyWindow("frmChallans") != nullptr; },
               [] {
                   auto& w = *readyWindow<frmChallans>("frmChallans");
                   kit::click(w, w.CmdNew);
               }},
              {"the challan entry is up", [=] { return entry() != nullptr; },
               [&] {
                   auto& w = *entry();
                   ASSERT_GE(w.fpSpread1.MaxRows(), 3);
                   typed = typedDownwards(w, w.fpSpread1, ColDepositing);
                   kit::click(w, w.CmdCancel);
               }},
              {"the register is back", [=] { return !entry() && readyWindow("frmChallans"); },
               [] {
                   auto& w = *readyWindow<frmChallans>("frmChallans");
                   kit::click(w, w.CmdClose);
               }},
              {"the register is closed", [] { return !shownWindow("frmChallans"); }, [] {}}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(typed.first, (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(typed.second, (At{ColDepositing, 3}));
}

}  // namespace
}  // namespace tds::app
