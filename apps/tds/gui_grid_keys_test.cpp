// A clerk's keys in the grids, pressed as a keyboard sends them: Escape drops
// the edit of a cell and nothing more, Tab walks the cells a clerk fills and
// leaves the grid past the last, Ctrl+Tab leaves it from any cell, Space and
// Enter press a button cell, Ctrl+X cuts a block, Ctrl+End reaches the last
// cell and a head's caption selects the head's columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "heads/frm_income_tax_settings.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "projection_windows/frm_tds_summary.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using Cell = std::pair<int, int>;

Cell activeCell(const grid::Spread& g) {
    return {g.ActiveCol(), g.ActiveRow()};
}

// In the settings grid: Escape after F2 (with or without figures typed)
// drops the edit and leaves the window open; Tab walks the columns a clerk
// fills, passing the locked head, and leaves the grid from the last cell
// (Ctrl+End) for Save; Ctrl+Tab leaves from any cell; Tab in the open
// Matching Head list takes the entry it highlights and goes on to the next
// column of the same row; F2 opens a cap with the caret after its figures;
// F2, F4 and Alt+Down drop a Matching Head's list where the active cell is,
// and Escape closes only the list; Ctrl+X copies a block and clears what
// Delete would. Cancel keeps nothing.
TEST_F(HostGuiTest, TheSettingsGridTakesEscapeTabCtrlTabAndCtrlX) {
    using S = frmIncomeTaxSettings;
    const int cap = S::colMaximumExemption;
    std::string capBefore, chosen, headOf5;
    const grid::Spread* settings = nullptr;  // the grid, while its list holds the keyboard
    const std::string failure = tour(inSettings(
        {{"F2 and Escape in a cap", [] { return settingsWindow() != nullptr; },
          [&] {
              auto& w = *settingsWindow();
              auto& g = w.fpGrid;
              ASSERT_GE(g.MaxRows(), 6);
              capBefore = g.GetText(cap, 2);
              kit::clickGridCell(w, g, cap, 2);
              kit::pressKey(ui::vbKeyF2);
              kit::pressKey(ui::vbKeyEscape);
          }},
         {"the edit is dropped and the window open",
          [] { return settingsWindow() && !settingsWindow()->fpGrid.EditMode(); },
          [&] {
              auto& w = *settingsWindow();
              kit::pressKey(ui::vbKeyF2);
              kit::typeText("99");
              kit::pressKey(ui::vbKeyEscape);
              // Enter is the window's advance again, not the end of an edit.
              kit::pressKey(ui::vbKeyReturn);
              EXPECT_EQ(w.fpGrid.GetText(cap, 2), capBefore);
              EXPECT_EQ(activeCell(w.fpGrid), (Cell{cap, 3}));
              // F2 opens the cell with the caret after its text.
              const std::string capOf4 = w.fpGrid.GetText(cap, 4);
              kit::clickGridCell(w, w.fpGrid, cap, 4);
              kit::pressKey(ui::vbKeyF2);
              kit::typeText("1");
              kit::pressKey(ui::vbKeyReturn);
              EXPECT_EQ(w.fpGrid.GetText(cap, 4), capOf4 + "1");
          }},
         {"Tab walks the cells and leaves the grid", [] { return settingsWindow() != nullptr; },
          [&] {
              auto& w = *settingsWindow();
              auto& g = w.fpGrid;
              kit::clickGridCell(w, g, S::colMatchingHead, 1);
              for (int i = 0; i < 5; ++i) kit::pressKey(ui::vbKeyTab);
              EXPECT_EQ(activeCell(g), (Cell{S::colOnSpot, 1}));
              kit::pressKey(ui::vbKeyTab);
              EXPECT_EQ(activeCell(g), (Cell{S::colMatchingHead, 2}))
                  << "the locked head is a stop";
              EXPECT_TRUE(kit::gridCell(w, g, S::colMatchingHead, 2)->current);
              kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
              EXPECT_EQ(activeCell(g), (Cell{S::colOnSpot, 1}));
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              EXPECT_EQ(activeCell(g), (Cell{S::colOnSpot, g.MaxRows()}));
              kit::pressKey(ui::vbKeyTab);
              EXPECT_EQ(kit::focusedControl(w), &w.cmdSave);
              EXPECT_EQ(w.ActiveControl(), &w.cmdSave);

              kit::clickGridCell(w, g, cap, 4);
              kit::pressKey(ui::vbKeyTab, ui::vbCtrlMask);
              EXPECT_EQ(kit::focusedControl(w), &w.cmdSave);
              kit::clickGridCell(w, g, cap, 4);
              kit::pressKey(ui::vbKeyTab, ui::vbCtrlMask | ui::vbShiftMask);
              EXPECT_NE(kit::focusedControl(w), &g);
              EXPECT_EQ(activeCell(g), (Cell{cap, 4}));

              // The list of the third row's Matching Head, dropped down.
              const auto& items = g.cellFormat(S::colMatchingHead, 3).comboItems;
              const int at = g.ComboIndex(S::colMatchingHead, 3);
              ASSERT_LT(at + 1, static_cast<int>(items.size()));
              chosen = items[static_cast<std::size_t>(at + 1)];
              kit::clickGridCell(w, g, S::colMatchingHead, 4);
              kit::pressKey(ui::vbKeyF2);
              settings = &g;
          }},
         {"F2 dropped the fourth row's list", [] { return kit::dropDownListOpen(); },
          [&] {
              EXPECT_EQ(activeCell(*settings), (Cell{S::colMatchingHead, 4}));
              kit::pressKey(ui::vbKeyEscape);
          }},
         {"Escape closed the list only",
          [] { return settingsWindow() && !kit::dropDownListOpen(); },
          [&] {
              auto& w = *settingsWindow();
              auto& g = w.fpGrid;
              kit::clickGridCell(w, g, S::colMatchingHead, 5);
              kit::pressKey(ui::vbKeyF4);
          }},
         {"F4 dropped the fifth row's list", [] { return kit::dropDownListOpen(); },
          [&] {
              EXPECT_EQ(activeCell(*settings), (Cell{S::colMatchingHead, 5}));
              kit::pressKey(ui::vbKeyEscape);
          }},
         {"that list closed too", [] { return settingsWindow() && !kit::dropDownListOpen(); },
          [&] {
              auto& w = *settingsWindow();
              auto& g = w.fpGrid;
              kit::clickGridCell(w, g, S::colMatchingHead, 3);
              kit::pressKey(ui::vbKeyDown, ui::vbAltMask);
          }},
         {"Alt+Down dropped the third row's list", [] { return kit::dropDownListOpen(); },
          [&] {
              EXPECT_EQ(activeCell(*settings), (Cell{S::colMatchingHead, 3}))
                  << "Alt+Down is not Down";
              kit::pressKey(ui::vbKeyDown);
              kit::pressKey(ui::vbKeyTab);
          }},
         {"Tab took the entry and went on along the row",
          [] {
              return settingsWindow() && !kit::dropDownListOpen() &&
                     settingsWindow()->fpGrid.ActiveCol() == S::colConsiderActual;
          },
          [&] {
              auto& w = *settingsWindow();
              auto& g = w.fpGrid;
              EXPECT_EQ(g.GetText(S::colMatchingHead, 3), chosen);
              EXPECT_EQ(activeCell(g), (Cell{S::colConsiderActual, 3}));

              // Ctrl+X over the head, the list, a box and both caps of rows 5 and 6.
              headOf5 = g.GetText(S::colHead, 5);
              g.SetText(cap, 5, "2500");
              g.SetText(S::colConsiderActual, 5, "1");
              kit::dragGridCells(w, g, S::colHead, 5, S::colMonthlyExemption, 6);
              kit::pressKey('X', ui::vbCtrlMask);
              const std::string copied = kit::clipboardInAnotherProgram();
              EXPECT_NE(copied.find(headOf5), std::string::npos) << copied;
              EXPECT_NE(copied.find("2500"), std::string::npos) << copied;
              for (int row : {5, 6}) {
                  EXPECT_EQ(g.GetText(cap, row), "") << "row " << row;
                  EXPECT_EQ(g.GetText(S::colMatchingHead, row), "") << "row " << row;
              }
              EXPECT_EQ(g.GetText(S::colHead, 5), headOf5) << "a locked head is not cut";
              EXPECT_EQ(g.GetText(S::colConsiderActual, 5), "1") << "a box keeps its tick";
              EXPECT_TRUE(kit::grab(&w, screenshot("settings_keys")));
              kit::click(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
}

// In the multiple-entry grid a click on a head's caption selects the head's
// three columns, Ctrl+End goes to the last cell (the last employee, the last
// head's remark), and Ctrl+Tab leaves the grid.
TEST_F(HostGuiTest, TheMultipleEntryGridSelectsAHeadAndReachesItsLastCell) {
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              // Head 2 owns columns 5 to 7; its caption stands over all three.
              kit::clickGridHeaderCell(w, g, 6, 0);
              ASSERT_EQ(g.SelectionCount(), 1);
              const grid::Block head = g.GetSelection(0);
              EXPECT_EQ(std::pair(head.col, head.col2), std::pair(5, 7));
              for (int col = 4; col <= 8; ++col)
                  EXPECT_EQ(kit::gridCell(w, g, col, 1)->selected, col >= 5 && col <= 7)
                      << "column " << col;

              kit::clickGridCell(w, g, 2, 1);
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              EXPECT_EQ(activeCell(g), (Cell{g.MaxCols(), g.MaxRows()}));
              const auto last = kit::gridCell(w, g, g.MaxCols(), g.MaxRows());
              EXPECT_TRUE(last->current && last->shown);

              kit::pressKey(ui::vbKeyTab, ui::vbCtrlMask);
              EXPECT_NE(kit::focusedControl(w), &g);
              kit::click(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
}

// The projection summary on the demo's projection, shown as the projection
// window shows it, opens with the keyboard on the first employee's "Detail",
// drawn as the current cell; Tab and Shift+Tab walk the cells, up into the
// month buttons held at the top; Space presses "Decrease" and so does Enter;
// Ctrl+Tab goes on to the buttons under the grid.
TEST_F(HostGuiTest, TheSummaryOpensOnItsGridAndItsButtonCellsTakeSpaceAndEnter) {
    // The payroll program's projection of the year, as the summary follows one.
    auto& s = projectionSummary();
    auto& g = s.fpGrid;
    constexpr int kMonths = 15;
    std::string months;
    const std::vector<kit::Step> steps = {
        {"the summary is up", [&] { return kit::windowReady(s); },
         [&] {
             ASSERT_GE(g.MaxRows(), 3);
             EXPECT_EQ(kit::focusedControl(s), &g);
             EXPECT_EQ(activeCell(g), (Cell{1, 3}));
             const auto detail = kit::gridCell(s, g, 1, 3);
             EXPECT_TRUE(detail->current && detail->shown);
             kit::pressKey(ui::vbKeyTab);
             EXPECT_EQ(activeCell(g), (Cell{2, 3}));
             months = g.GetText(kMonths, 3);
             for (int i = 0; i < 4; ++i) kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
             EXPECT_EQ(activeCell(g), (Cell{13, 2})) << "Decrease, under the joined cells";
             EXPECT_TRUE(kit::gridCell(s, g, 13, 2)->shown);
             kit::pressKey(ui::vbKeySpace);
             kit::pressKey(ui::vbKeyReturn);
             EXPECT_EQ(g.GetText(kMonths, 3), std::to_string(std::stoi(months) - 2));
             kit::pressKey(ui::vbKeyTab, ui::vbCtrlMask);
             EXPECT_EQ(kit::focusedControl(s), &s.cmdShowDetail);
             EXPECT_TRUE(kit::grab(&s, screenshot("summary_keys")));
             kit::click(s, s.cmdClose);
         }}};
    EXPECT_EQ(kit::runScript(steps, [&] { s.ShowModal(); }), "");
}

}  // namespace
}  // namespace tds::app
