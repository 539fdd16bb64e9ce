// A clerk's drag onto the frozen names of the multiple-entry grid, up into
// the frozen headings of a workbook sheet and up into the projection
// summary's frozen month buttons, with the view scrolled far from them: the
// block is the cells he saw, and Delete, Copy and Save take those alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "core/typed_amount.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/ui/label.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "projection_windows/frm_tds_summary.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiFrozenDragTest = HostGuiTest;

// The block selected, as {first col, first row, last col, last row}.
std::vector<int> selected(const grid::Spread& g) {
    if (g.SelectionCount() != 1) return {};
    const grid::Block b = g.GetSelection(0);
    return {b.col, b.row, b.col2, b.row2};
}

// A drag along one line of a grid (row `line` leftwards, or with `up` column
// `line` upwards) from the third cell in sight after the frozen ones, in
// steps as a hand moves, into the middle of the frozen pane, let go there.
// Gives the first cell in sight along the line before the drag.
int dragIntoFrozen(const ui::Form& w, const grid::Spread& g, int line, bool up) {
    auto cell = [&](int along) { return up ? std::pair{line, along} : std::pair{along, line}; };
    auto seen = [&](int along) {
        const auto [col, row] = cell(along);
        return kit::gridCell(w, g, col, row)->shown;
    };
    int first = up ? g.RowsFrozen() + 1 : g.ColsFrozen() + 1;
    while (!seen(first)) ++first;
    const auto [col, row] = cell(first + 2);
    EXPECT_TRUE(kit::pressGridCellToDrag(w, g, col, row));
    const auto [x, y] = kit::gridCellMiddle(w, g, col, row);
    const auto frozen = kit::gridCell(w, g, 1, 1);
    const int into = (up ? frozen->height : frozen->width) / 2;
    for (int along = up ? y : x; along > into; along -= 12)
        kit::moveGridDrag(up ? x : along, up ? along : y);
    kit::moveGridDrag(up ? x : into, up ? into : y);
    kit::releaseGridDrag();
    return first;
}

// In the multiple-entry grid, from a cell of the eighth employee, Right 45
// times takes the view far to the right; a drag from a cell in sight left
// onto his frozen name selects the heads' columns in sight alone: Ctrl+C
// copies those and Delete clears those. Saved, his declarations of the date
// are the ones the grid showed, less the amounts cleared.
TEST_F(GuiFrozenDragTest, ADragOntoTheNamesOfTheMultipleEntryGridKeepsToTheColumnsShown) {
    constexpr int kRow = 8;
    std::string employee, copied;
    std::vector<int> block;
    int firstSeen = 0;
    vb::Date date;
    // The heads of the row as the grid holds them after the Delete:
    // description -> declared|made.
    std::map<std::string, std::string> expected;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              ASSERT_GE(g.MaxRows(), kRow);
              employee = g.GetText(0, kRow);
              date = w.dtp1.date();
              kit::clickGridCell(w, g, 2, kRow);
              for (int i = 0; i < 45; ++i) kit::pressKey(ui::vbKeyRight);
              firstSeen = dragIntoFrozen(w, g, kRow, false);
              ASSERT_GT(firstSeen, 4) << "the view did not scroll";
              block = selected(g);
              kit::pressKey('C', ui::vbCtrlMask);
              copied = kit::clipboardInAnotherProgram();
              kit::pressKey(ui::vbKeyDelete);
              for (int c = 2; c + 1 <= g.MaxCols(); c += 3) {
                  const std::string declared = g.GetText(c, kRow), made = g.GetText(c + 1, kRow);
                  if (readTypedAmount(declared) != 0 || readTypedAmount(made) != 0)
                      expected[g.headerText(c, 0)] = vb::NumberText(readTypedAmount(declared)) +
                                                     "|" + vb::NumberText(readTypedAmount(made));
              }
              kit::click(w, w.CmdSave);
          }}}));
    EXPECT_EQ(failure, "");
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block, (std::vector<int>{firstSeen, kRow, firstSeen + 2, kRow}))
        << "the block runs past the columns in sight";
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), 2) << copied;
    auto rs =
        opened.databases.tds->OpenRecordset("SELECT TDSHeadDescription, Decalartion, Actual FROM " +
                                                DeclarationTable() + " WHERE Empid = ? AND DOT = ?",
                                            employee, date);
    std::map<std::string, std::string> saved;
    for (; !rs.Eof(); rs.MoveNext())
        saved[rs["TDSHeadDescription"].toString()] = vb::NumberText(rs["Decalartion"].toDouble()) +
                                                     "|" + vb::NumberText(rs["Actual"].toDouble());
    EXPECT_EQ(saved, expected);
}

// On the Deductee sheet, its heading row frozen, PgDn ten times and a drag
// from a PAN in sight up into the headings selects the rows in sight alone;
// Delete clears those PANs (where they are open to a person) and no other.
TEST_F(GuiFrozenDragTest, ADragUpIntoTheHeadingsOfAWorkbookSheetKeepsToTheRowsShown) {
    using namespace ret::deductee;
    std::vector<std::string> before, after;
    std::vector<bool> locked;
    std::vector<int> block;
    int firstSeen = 0;
    std::vector<kit::Step> steps = openFirstQuarterSheet("Deductee");
    steps.push_back({"the Deductee sheet is shown",
                     [] {
                         auto* w = builtReturn();
                         return w && w->fpSpread1.sheetAt(w->fpSpread1.ActiveSheet()).name() ==
                                         "Deductee";
                     },
                     [&] {
                         auto& w = *builtReturn();
                         auto& g = w.fpSpread1;
                         g.Sheet(g.ActiveSheet());
                         ASSERT_GE(g.RowsFrozen(), 1);
                         for (int row = 1; row <= g.MaxRows(); ++row) {
                             before.push_back(g.GetText(Pan, row));
                             locked.push_back(g.lockedForInput(Pan, row));
                         }
                         kit::clickGridCell(w, g, Pan, g.RowsFrozen() + 1);
                         for (int i = 0; i < 10; ++i) kit::pressKey(ui::vbKeyPageDown);
                         firstSeen = dragIntoFrozen(w, g, Pan, true);
                         ASSERT_GT(firstSeen, g.RowsFrozen() + 3) << "the view did not scroll";
                         block = selected(g);
                         kit::pressKey(ui::vbKeyDelete);
                         for (int row = 1; row <= g.MaxRows(); ++row)
                             after.push_back(g.GetText(Pan, row));
                         kit::click(w, w.CmdCancel);
                     }});
    steps.push_back(
        {"the return is closed",
         [] { return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo"); },
         [] {}});
    EXPECT_EQ(tour(steps), "");
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block, (std::vector<int>{Pan, firstSeen, Pan, firstSeen + 2}))
        << "the block runs past the rows in sight";
    std::vector<std::string> cleared = before;
    for (int row = firstSeen; row <= firstSeen + 2; ++row)
        if (!locked[row - 1]) cleared[row - 1] = "";
    EXPECT_EQ(after, cleared);
}

// In the projection summary, its month buttons frozen at the top, PgDn ten
// times and a drag from an employee's figure in sight up into the buttons
// selects the rows in sight alone, and Ctrl+C copies those.
TEST_F(GuiFrozenDragTest, ADragUpIntoTheSummarysMonthButtonsKeepsToTheRowsShown) {
    constexpr int kCol = 3;
    auto& s = projectionSummary();
    auto& g = s.fpGrid;
    std::vector<int> block;
    std::string copied, shown;
    int firstSeen = 0;
    auto dragUp = [&] {
        ASSERT_EQ(g.RowsFrozen(), 2);
        kit::clickGridCell(s, g, kCol, 3);
        for (int i = 0; i < 10; ++i) kit::pressKey(ui::vbKeyPageDown);
        firstSeen = dragIntoFrozen(s, g, kCol, true);
        ASSERT_GT(firstSeen, 6) << "the view did not scroll";
        block = selected(g);
        kit::pressKey('C', ui::vbCtrlMask);
        copied = kit::clipboardInAnotherProgram();
        for (int row = firstSeen; row <= firstSeen + 2; ++row)
            shown += g.GetText(kCol, row) + "\r\n";
        kit::click(s, s.cmdClose);
    };
    const std::vector<kit::Step> steps = {
        {"the summary is up", [&] { return kit::windowReady(s); }, dragUp}};
    EXPECT_EQ(kit::runScript(steps, [&] { s.ShowModal(); }), "");
    EXPECT_EQ(block, (std::vector<int>{kCol, firstSeen, kCol, firstSeen + 2}))
        << "the block runs past the rows in sight";
    EXPECT_EQ(copied, shown);
}

}  // namespace
}  // namespace tds::app
