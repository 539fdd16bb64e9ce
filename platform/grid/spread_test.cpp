// The grid model: what a person may change, which events fire, formats kept by
// row operations, the grid's paste, and the export through the control.
#include "platform/grid/spread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/ui/buttons.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/form.h"
#include "platform/xls/xls_readers_test.h"
#include "testing/ui_fixture.h"

namespace tds::grid {
namespace {

class GridWindow : public ui::Form {
  public:
    GridWindow() : Form("GridWindow") {}
    Spread fpGrid{this, "fpGrid"};
    ui::CommandButton cmdSave{this, "cmdSave"};
    ui::CommandButton cmdClose{this, "cmdClose"};
};

// A sheet of 5 rows: column 1 locked text, 2 a drop-down list, 3 a number,
// 4 a check box, 5 a date; protected.
class SpreadTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        ui::clearClipboard();
        w.Show();
        g.MaxRows(5);
        g.MaxCols(5);
        g.BlockMode(true);
        g.Row(-1);  // whole columns: rows added later take these kinds too
        g.Col(1);
        g.Col2(1);
        g.Lock(true);
        g.Col(2);
        g.Col2(2);
        g.CellType(CellTypeComboBox);
        g.TypeComboBoxList("None\tHRA Exemption\tLTA");
        g.Col(3);
        g.Col2(3);
        g.CellType(CellTypeNumber);
        g.Col(4);
        g.Col2(4);
        g.CellType(CellTypeCheckBox);
        g.TypeCheckText("Actual");
        g.Col(5);
        g.Col2(5);
        g.CellType(CellTypeDate);
        g.BlockMode(false);
        g.Protect(true);
        for (int r = 1; r <= 5; ++r) g.SetText(1, r, "Head " + std::to_string(r));
        g.onChange = [this](int c, int r) { changes.push_back({c, r}); };
    }
    void TearDown() override {
        ui::clearClipboard();
        UiFixture::TearDown();
    }

    // A folder of this test's own.
    static std::string freshFolder() {
        std::string folder =
            os::joinPath(os::privateTempFolder(),
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        os::createFolders(folder);
        return folder;
    }

    GridWindow w;
    Spread& g = w.fpGrid;
    std::vector<std::pair<int, int>> changes;
};

TEST_F(SpreadTest, CodeWritesTakeEachKindsValuesAndRaiseNoChange) {
    g.SetText(2, 1, "lta");  // an entry, letter case aside: the entry's own text
    EXPECT_EQ(g.GetText(2, 1), "LTA");
    g.SetText(2, 1, "Conveyance");  // not an entry: the cell keeps what it had
    EXPECT_EQ(g.GetText(2, 1), "LTA");
    g.SetText(3, 1, "1,500");
    EXPECT_EQ(g.GetValue(3, 1), vb::Variant(1500.0));
    g.SetText(3, 2, "abc");  // kept as text, for the caller's own check
    EXPECT_EQ(g.GetText(3, 2), "abc");
    g.SetText(4, 1, "1");
    EXPECT_EQ(g.GetText(4, 1), "1");
    EXPECT_EQ(g.GetText(4, 2), "");  // never set
    g.SetText(5, 1, "14/12/2026");
    EXPECT_TRUE(g.GetValue(5, 1).isDate());
    g.SetText(1, 1, "written in code");  // the lock binds people, not code
    EXPECT_EQ(g.GetText(1, 1), "written in code");
    EXPECT_TRUE(changes.empty());
}

TEST_F(SpreadTest, PersonsEditsRaiseChangeAndLockedOrInvalidInputIsRefused) {
    EXPECT_TRUE(g.enterCell(3, 2, "2500"));
    EXPECT_FALSE(g.enterCell(3, 3, "12abc"));  // a number cell takes numbers only
    EXPECT_FALSE(g.enterCell(1, 2, "x"));      // locked in a protected sheet
    EXPECT_TRUE(g.chooseComboItem(2, 3, "HRA Exemption"));
    EXPECT_FALSE(g.chooseComboItem(2, 4, "Conveyance"));
    EXPECT_TRUE(g.clickCell(4, 5));  // ticks the box
    EXPECT_EQ(g.GetText(3, 2), "2500");
    EXPECT_EQ(g.GetText(3, 3), "");
    EXPECT_EQ(g.GetText(1, 2), "Head 2");
    EXPECT_EQ(g.GetText(2, 3), "HRA Exemption");
    EXPECT_EQ(g.GetText(2, 4), "");
    EXPECT_EQ(g.GetText(4, 5), "1");
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 2}, {2, 3}, {4, 5}}));

    g.Protect(false);  // unprotected, the lock no longer binds
    EXPECT_TRUE(g.enterCell(1, 2, "Basic"));
    EXPECT_EQ(g.GetText(1, 2), "Basic");
}

// A date cell with bounds takes a person's date only from its first to its
// last day, and eight digits as a masked date box takes them. Typed or
// pasted, what the cell cannot hold (a word, a day the month lacks, a date
// outside the bounds) is refused and told in the same words; code writes
// are never refused.
TEST_F(SpreadTest, ADateCellTakesAPersonsDatesByOneRuleTypedOrPasted) {
    g.Col(5);
    g.Row(1);
    g.TypeDateMin(vb::DateSerial(2015, 4, 1));
    g.TypeDateMax(vb::DateSerial(2016, 3, 31));
    g.Row(2);
    g.TypeDateMin(vb::DateSerial(2015, 4, 1));  // no last day
    const std::string kept = "15/05/2015";
    const struct {
        int row;
        const char* given;
        const char* stored;  // nullptr: refused, the cell keeps its value
        const char* why;
    } cases[] = {
        {1, "01/04/2015", "01/04/2015", ""},
        {1, "31/03/2016", "31/03/2016", ""},
        {1, "15042015", "15/04/2015", ""},
        {1, " 07122015 ", "07/12/2015", ""},
        {2, "05/04/2016", "05/04/2016", ""},
        {1, "31/03/2015", nullptr, "\"31/03/2015\" is not a date from 01/04/2015 to 31/03/2016."},
        {1, "01/04/2016", nullptr, "\"01/04/2016\" is not a date from 01/04/2015 to 31/03/2016."},
        {2, "31/03/2015", nullptr, "\"31/03/2015\" is not a date on or after 01/04/2015."},
        {1, "31/02/2016", nullptr, "\"31/02/2016\" is not a date."},
        {1, "31022016", nullptr, "\"31/02/2016\" is not a date."},
        {1, "payday", nullptr, "\"payday\" is not a date."},
        {1, "1504201", nullptr, "\"1504201\" is not a date."},
    };
    for (const bool typed : {true, false}) {
        for (const auto& c : cases) {
            g.SetText(5, c.row, kept);
            const auto shown = prompts().size();
            if (typed) {
                EXPECT_EQ(g.enterCell(5, c.row, c.given), c.stored != nullptr) << c.given;
            } else {
                g.clickCell(5, c.row);
                ui::setClipboardText(c.given);
                g.pressKey('V', ui::vbCtrlMask);
            }
            EXPECT_EQ(g.GetText(5, c.row), c.stored ? c.stored : kept) << c.given;
            const std::string action = typed ? "typed" : "pasted";
            const std::vector<std::string> all = prompts();
            const std::vector<std::string> told(all.begin() + static_cast<long>(shown), all.end());
            EXPECT_EQ(told,
                      c.stored
                          ? std::vector<std::string>{}
                          : std::vector<
                                std::string>{"1 cell keeps its value: it does not take what was " +
                                             action + ".\n" + c.why})
                << c.given;
        }
    }
    g.SetText(5, 1, "01/01/2020");  // code
    EXPECT_EQ(g.GetText(5, 1), "01/01/2020");
}

TEST_F(SpreadTest, ADropDownListRemembersWhichOfTwoEqualEntriesWasChosen) {
    g.Row(3);
    g.Col(2);
    g.TypeComboBoxList("LTA\tNone\tLTA");
    EXPECT_TRUE(g.chooseComboItem(2, 3, 2));
    EXPECT_EQ(g.ComboIndex(2, 3), 2);
    g.SetText(2, 3, "LTA");  // the same text again: the choice stays
    EXPECT_EQ(g.ComboIndex(2, 3), 2);
    g.SetText(2, 3, "none");
    EXPECT_EQ(g.ComboIndex(2, 3), 1);
    g.SetText(2, 3, "LTA");  // a new choice by text: the first entry
    EXPECT_EQ(g.ComboIndex(2, 3), 0);
    g.ComboIndex(2, 3, -1);
    EXPECT_EQ(g.GetText(2, 3), "");
    EXPECT_THROW(g.ComboIndex(2, 3, 3), vb::VbError);
}

TEST_F(SpreadTest, TheGridsPasteSpreadsFromTheActiveCellAndSkipsLockedAndRefusedCells) {
    g.clickCell(1, 1);
    ui::setClipboardText("x\tLTA\t7\r\ny\tNot an entry\t8\r\n");
    g.pressKey('V', ui::vbCtrlMask);
    EXPECT_EQ(g.GetText(1, 1), "Head 1");  // locked
    EXPECT_EQ(g.GetText(2, 1), "LTA");
    EXPECT_EQ(g.GetText(3, 1), "7");
    EXPECT_EQ(g.GetText(2, 2), "");  // refused entry
    EXPECT_EQ(g.GetText(3, 2), "8");
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {3, 2}}));
    EXPECT_EQ(prompts(),
              std::vector<std::string>{"1 cell keeps its value: it does not take what was pasted.\n"
                                       "\"Not an entry\" is not an entry of the cell's list."});

    // Past the last row or column nothing is written, and the message says so.
    g.clickCell(3, 5);
    ui::setClipboardText("1\t2\t3\t9\n4");
    const InputTally tally = g.ClipboardPaste();
    EXPECT_EQ(tally.taken, 2);  // "2" ticks the box, "4" is past the last row
    EXPECT_EQ(tally.refused, 1);
    EXPECT_EQ(tally.reasons, std::vector<std::string>{"\"3\" is not a date."});
    EXPECT_EQ(g.GetText(3, 5), "1");
    EXPECT_EQ(g.GetText(4, 5), "1");
    EXPECT_EQ(g.GetText(5, 5), "");
    EXPECT_EQ(prompts().back(),
              "2 of the 5 values copied were not pasted: the grid ends before them.\n"
              "1 cell keeps its value: it does not take what was pasted.\n"
              "\"3\" is not a date.");
    // A block of three by three pasted at the last cell keeps one value.
    g.clickCell(5, 5);
    ui::setClipboardText("01/04/2015\tb\tc\nd\te\tf\ng\th\ti\n");
    EXPECT_EQ(g.ClipboardPaste().taken, 1);
    EXPECT_EQ(g.GetText(5, 5), "01/04/2015");
    EXPECT_EQ(prompts().back(),
              "8 of the 9 values copied were not pasted: the grid ends before them.");
}

// A value a person pastes over a block meets each cell as typing would: the
// locked cell keeps its text, a cell whose kind refuses the value keeps its
// own, the others take it (and raise Change, the same value too); one
// message names how many cells kept their values and why.
TEST_F(SpreadTest, OneValuePastedOverABlockLandsWhereEachCellsKindTakesIt) {
    g.MaxCols(6);  // column 6: plain text
    g.BlockMode(true);
    g.Col(5);
    g.Col2(5);
    g.Row(1);
    g.Row2(5);
    g.TypeDateMin(vb::DateSerial(2015, 4, 1));
    g.TypeDateMax(vb::DateSerial(2016, 3, 31));
    g.BlockMode(false);
    const struct {
        const char* pasted;
        const char* row;  // columns 1 to 6 of both rows afterwards
        int refused;
        const char* why;
    } cases[] = {
        {"1234", "Head|None|1234|1|15/05/2015|1234", 4,
         "\"1234\" is not an entry of the cell's list.\n\"1234\" is not a date."},
        {"Ravi Kumar", "Head|None|5|0|15/05/2015|Ravi Kumar", 8,
         "\"Ravi Kumar\" is not an entry of the cell's list.\n\"Ravi Kumar\" is not a number.\n"
         "\"Ravi Kumar\" is not a tick (1 or 0).\n\"Ravi Kumar\" is not a date."},
        {"01/01/2010", "Head|None|5|0|15/05/2015|01/01/2010", 8,
         "\"01/01/2010\" is not an entry of the cell's list.\n\"01/01/2010\" is not a number.\n"
         "\"01/01/2010\" is not a tick (1 or 0).\n"
         "\"01/01/2010\" is not a date from 01/04/2015 to 31/03/2016."},
        // One cell copied in a spreadsheet program: one value, its line end aside.
        {"01/04/2015\r\n", "Head|None|5|0|01/04/2015|01/04/2015", 6, nullptr},
        {"hra exemption", "Head|HRA Exemption|5|0|15/05/2015|hra exemption", 6, nullptr},
        {"1,500", "Head|None|1500|1|15/05/2015|1,500", 4, nullptr},
        {"5", "Head|None|5|1|15/05/2015|5", 4, nullptr},  // 5 again: taken all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        for (int r = 2; r <= 3; ++r) {
            g.SetText(1, r, "Head");
            g.SetText(2, r, "None");
            g.SetText(3, r, "5");
            g.SetText(4, r, "0");
            g.SetText(5, r, "15/05/2015");
            g.SetText(6, r, "old");
        }
        ASSERT_TRUE(g.selectBlock(1, 2, 6, 3));
        ui::setClipboardText(c.pasted);
        changes.clear();
        const std::size_t shown = prompts().size();
        g.pressKey('V', ui::vbCtrlMask);
        for (int r = 2; r <= 3; ++r) {
            std::string row;
            for (int col = 1; col <= 6; ++col) row += (col > 1 ? "|" : "") + g.GetText(col, r);
            EXPECT_EQ(row, c.row) << "row " << r;
        }
        EXPECT_EQ(static_cast<int>(changes.size()), 12 - 2 - c.refused);  // less the locked
        ASSERT_EQ(prompts().size(), shown + 1);
        const std::string told = prompts().back();
        EXPECT_EQ(told.substr(0, told.find(':')),
                  std::to_string(c.refused) + " cells keep their values");
        if (c.why) {
            EXPECT_EQ(told.substr(told.find('\n') + 1), c.why);
        }
    }
}

// Hidden rows and columns are passed over by the paste of rows, the paste of
// one value, the fill, the clear and the copy, as the moving keys pass over them.
TEST_F(SpreadTest, APersonsPasteFillClearAndCopyPassOverHiddenRowsAndColumns) {
    g.MaxCols(9);  // columns 6 to 9: plain text
    g.ColHidden(7, true);
    g.RowHidden(3, true);
    auto grid = [&] {
        std::string all;
        for (int r = 1; r <= 4; ++r) {
            for (int col = 6; col <= 9; ++col) all += (col > 6 ? "|" : "") + g.GetText(col, r);
            all += "/";
        }
        return all;
    };
    ASSERT_TRUE(g.clickCell(6, 2));
    ui::setClipboardText("a\tb\tc\r\nd\te\tf\r\n");
    g.pressKey('V', ui::vbCtrlMask);
    EXPECT_EQ(grid(), "|||/a||b|c/|||/d||e|f/");

    ASSERT_TRUE(g.selectBlock(6, 1, 8, 4));
    ui::setClipboardText("v");
    g.pressKey('V', ui::vbCtrlMask);
    EXPECT_EQ(grid(), "v||v|/v||v|c/|||/v||v|f/");
    g.pressKey('C', ui::vbCtrlMask);
    EXPECT_EQ(ui::clipboardText(), "v\tv\r\nv\tv\r\nv\tv\r\n");

    g.SetText(7, 1, "hidden");
    g.SetText(6, 3, "hidden");
    g.fillCells({{6, 1, 7, 4}}, "w");
    EXPECT_EQ(grid(), "w|hidden|v|/w||v|c/hidden|||/w||v|f/");
    g.pressKey(ui::vbKeyDelete);  // the block dragged before: 6 to 8, rows 1 to 4
    EXPECT_EQ(grid(), "|hidden||/|||c/hidden|||/|||f/");

    // A paste of rows that starts on a hidden column begins on the next shown one.
    g.ClearSelection();
    g.SetActiveCell(7, 1);
    ui::setClipboardText("x\ty\n");
    EXPECT_EQ(g.ClipboardPaste().taken, 2);
    EXPECT_EQ(grid(), "|hidden|x|y/|||c/hidden|||/|||f/");
}

// A person's fill takes the cells as a paste of one value; a clear passes
// over the locked cells, and clearing an empty cell changes nothing and
// raises no Change.
TEST_F(SpreadTest, AFillWritesAsAPasteAndAClearOfEmptyCellsRaisesNoChange) {
    g.Protect(true);
    g.SetText(3, 2, "7");
    const InputTally filled = g.fillCells({{1, 1, 3, 2}}, "40");
    EXPECT_EQ(filled.taken, 2);    // the numbers; the locked heads keep theirs
    EXPECT_EQ(filled.refused, 2);  // no entry of the list
    EXPECT_EQ(g.GetText(3, 1), "40");
    EXPECT_EQ(g.GetText(1, 1), "Head 1");
    changes.clear();
    const InputTally cleared = g.clearCells({{1, 1, 3, 4}});
    EXPECT_EQ(cleared.taken, 2);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}}));
    EXPECT_EQ(g.GetText(3, 2), "");
    EXPECT_EQ(g.GetText(1, 2), "Head 2");
}

// A fill or a clear (a window's keys) while a person types in a cell passes
// over that cell: what he types stays his, and the cell keeps its value when
// he backs out of the edit with Escape.
TEST_F(SpreadTest, AFillOrClearWhileACellIsEditedPassesOverThatCell) {
    g.SetText(3, 2, "7");
    g.SetText(3, 4, "8");
    g.SetActiveCell(3, 2);
    g.pressKey('9');
    ASSERT_TRUE(g.EditMode());
    EXPECT_EQ(g.fillCells({{3, 1, 3, 3}}, "40").taken, 2);
    EXPECT_EQ(g.clearCells({{3, 2, 3, 4}}).taken, 2);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}, {3, 3}, {3, 3}, {3, 4}}));
    EXPECT_EQ(g.GetText(3, 2), "9");  // the editor's text while it is open
    g.pressKey(ui::vbKeyEscape);
    EXPECT_FALSE(g.EditMode());
    EXPECT_EQ(g.GetText(3, 2), "7");
    EXPECT_EQ(g.GetText(3, 1), "40");
    EXPECT_EQ(g.GetText(3, 3), "");
}

TEST_F(SpreadTest, LeaveCellCanKeepTheActiveCellAndKeyDownCanConsumeAKey) {
    std::vector<std::vector<int>> leaves;
    bool refuse = false;
    g.onLeaveCell = [&](int c, int r, int nc, int nr, bool& cancel) {
        leaves.push_back({c, r, nc, nr});
        cancel = refuse;
    };
    g.clickCell(2, 2);
    g.pressKey(ui::vbKeyDown);
    refuse = true;
    g.pressKey(ui::vbKeyRight);
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_EQ(g.ActiveRow(), 3);
    g.SetActiveCell(4, 4);  // code: no LeaveCell
    EXPECT_EQ(leaves, (std::vector<std::vector<int>>{{1, 1, 2, 2}, {2, 2, 2, 3}, {2, 3, 3, 3}}));

    g.onKeyDown = [](int& key, int) {
        if (key == ui::vbKeyDelete) key = 0;
    };
    g.SetText(3, 4, "10");
    g.SetActiveCell(3, 4);
    g.pressKey(ui::vbKeyDelete);
    EXPECT_EQ(g.GetText(3, 4), "10");
    g.onKeyDown = nullptr;
    g.pressKey(ui::vbKeyDelete);
    EXPECT_EQ(g.GetText(3, 4), "");
}

// Blocks as a spreadsheet shapes them: a drag starts where the active cell
// goes, Shift+click and Shift+arrows move the far corner while the active
// cell stays, a heading selects whole rows, a plain move ends the block; and
// Delete clears the unlocked cells of every block, boxes and locked cells kept.
TEST_F(SpreadTest, BlocksAreShapedAsInASpreadsheetAndDeleteClearsTheirUnlockedCells) {
    auto blocks = [&] {
        std::vector<Block> all;
        for (int i = 0; i < g.SelectionCount(); ++i) all.push_back(g.GetSelection(i));
        return all;
    };
    auto active = [&] { return std::pair{g.ActiveCol(), g.ActiveRow()}; };
    ASSERT_TRUE(g.clickCell(1, 1));
    ASSERT_TRUE(g.selectBlock(3, 4, 2, 2));  // dragged up and to the left
    EXPECT_EQ(active(), (std::pair{3, 4}));
    EXPECT_EQ(blocks(), (std::vector<Block>{{2, 2, 3, 4}}));
    ASSERT_TRUE(g.extendBlock(5, 5));
    EXPECT_EQ(active(), (std::pair{3, 4}));
    EXPECT_EQ(blocks(), (std::vector<Block>{{3, 4, 5, 5}}));
    g.pressKey(ui::vbKeyLeft, ui::vbShiftMask);
    g.pressKey(ui::vbKeyUp, ui::vbShiftMask);
    EXPECT_EQ(blocks(), (std::vector<Block>{{3, 4, 4, 4}}));
    g.pressKey(ui::vbKeyLeft, ui::vbShiftMask);  // back on the active cell: no block
    EXPECT_TRUE(blocks().empty());
    g.pressKey(ui::vbKeyDown, ui::vbShiftMask);
    EXPECT_EQ(blocks(), (std::vector<Block>{{3, 4, 3, 5}}));
    EXPECT_EQ(active(), (std::pair{3, 4}));
    g.pressKey(ui::vbKeyUp);
    EXPECT_TRUE(blocks().empty());
    EXPECT_EQ(active(), (std::pair{3, 3}));

    // A row's heading: the whole row, the active cell on its first shown column.
    g.ColHidden(1, true);
    ASSERT_TRUE(g.selectBlock(-1, 4, -1, 2));
    EXPECT_EQ(active(), (std::pair{2, 4}));
    EXPECT_EQ(blocks(), (std::vector<Block>{{1, 2, 5, 4}}));
    g.pressKey(ui::vbKeyDown, ui::vbShiftMask);  // the far corner moves: rows 3 and 4, whole
    EXPECT_EQ(blocks(), (std::vector<Block>{{1, 3, 5, 4}}));

    // Delete over two blocks: the number, list and date cells of both.
    for (int r = 1; r <= 5; ++r) {
        g.SetText(2, r, "LTA");
        g.SetText(3, r, std::to_string(r * 100));
        g.SetText(4, r, "1");
        g.SetText(5, r, "01/04/2015");
    }
    ASSERT_TRUE(g.selectBlock(1, 1, 3, 2));
    ASSERT_TRUE(g.selectBlock(4, 4, 5, 4, true));
    changes.clear();
    g.pressKey(ui::vbKeyDelete);
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(g.GetText(1, r), "Head " + std::to_string(r));  // locked
        EXPECT_EQ(g.GetText(2, r), r <= 2 ? "" : "LTA");
        EXPECT_EQ(g.GetText(3, r), r <= 2 ? "" : std::to_string(r * 100));
        EXPECT_EQ(g.GetText(4, r), "1");  // a box keeps its tick
        EXPECT_EQ(g.GetText(5, r), r == 4 ? "" : "01/04/2015");
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {2, 2}, {3, 2}, {5, 4}}));
}

// The keys that move the active cell pass over hidden rows and columns, go
// a page of rows at a time, and reach the first cell and the last cell.
TEST_F(SpreadTest, TheMovingKeysPassOverHiddenCellsAndGoAPageAtATime) {
    g.MaxRows(60);
    g.MaxCols(6);
    g.ColHidden(1, true);
    g.ColHidden(6, true);
    g.RowHidden(12, true);
    g.SetText(3, 45, "7");  // the last data: row 45, in column 3
    g.pageRows(10);
    ASSERT_TRUE(g.clickCell(3, 2));
    struct Case {
        int key, shift, col, row;
    };
    const Case walk[] = {
        {ui::vbKeyPageDown, 0, 3, 13},  // ten shown rows down, row 12 passed over
        {ui::vbKeyPageDown, 0, 3, 23},
        {ui::vbKeyPageUp, 0, 3, 13},
        {ui::vbKeyUp, 0, 3, 11},
        {ui::vbKeyHome, 0, 2, 11},  // column 1 is hidden
        {ui::vbKeyLeft, 0, 2, 11},
        {ui::vbKeyEnd, 0, 5, 11},  // column 6 is hidden
        {ui::vbKeyRight, 0, 5, 11},
        {ui::vbKeyEnd, ui::vbCtrlMask, 5, 45},  // the last cell: the last data row, column 5
        {ui::vbKeyPageDown, 0, 5, 55},
        {ui::vbKeyPageDown, 0, 5, 60},  // the last row
        {ui::vbKeyHome, ui::vbCtrlMask, 2, 1},
        {ui::vbKeyPageUp, 0, 2, 1},
    };
    for (const Case& step : walk) {
        g.pressKey(step.key, step.shift);
        EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{step.col, step.row}))
            << "key " << step.key << " shift " << step.shift;
    }
    // Shift+Page Down shapes a block a page long from the active cell.
    g.pressKey(ui::vbKeyPageDown, ui::vbShiftMask);
    ASSERT_EQ(g.SelectionCount(), 1);
    EXPECT_EQ(g.GetSelection(0), (Block{2, 1, 2, 11}));
    EXPECT_EQ(g.ActiveRow(), 1);
}

// A joined cell is one cell to the moving keys: they leave it from its far
// side and never stop on a cell it hides, as in the projection summary's
// band (twelve columns by two rows joined, a button column beside it).
TEST_F(SpreadTest, TheMovingKeysTakeAJoinedCellAsOneCell) {
    g.MaxRows(20);
    g.MaxCols(16);
    g.AddCellSpan(1, 1, 12, 2);
    g.AddCellSpan(14, 1, 1, 2);
    g.pageRows(5);
    ASSERT_TRUE(g.clickCell(1, 1));
    struct Case {
        int key, col, row;
    };
    const Case walk[] = {
        {ui::vbKeyRight, 13, 1},                          // past the eleven columns the band hides
        {ui::vbKeyDown, 13, 2},   {ui::vbKeyLeft, 1, 1},  // onto the band, at its first cell
        {ui::vbKeyDown, 1, 3},    {ui::vbKeyUp, 1, 1},     {ui::vbKeyEnd, 16, 1},
        {ui::vbKeyLeft, 15, 1},   {ui::vbKeyLeft, 14, 1},  {ui::vbKeyPageDown, 14, 7},
        {ui::vbKeyPageUp, 14, 1}, {ui::vbKeyHome, 1, 1},   {ui::vbKeyPageDown, 1, 7},
        {ui::vbKeyRight, 2, 7},   {ui::vbKeyPageUp, 1, 1},
    };
    for (const Case& step : walk) {
        g.pressKey(step.key);
        EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{step.col, step.row}))
            << "key " << step.key;
    }
}

// A workbook shows one sheet at a time: a person reaches each visible sheet by
// its tab or by Ctrl+PgDn and Ctrl+PgUp, works on the sheet shown whichever
// sheet the code addresses, and finds each sheet's active cell where he left it.
TEST_F(SpreadTest, APersonReachesEveryVisibleSheetAndWorksOnTheSheetShown) {
    g.SheetCount(4);
    g.Sheet(2);
    g.MaxRows(10);
    g.Sheet(3);
    g.SheetVisible(false);
    g.Sheet(4);
    g.SheetName("Deductee");
    g.MaxRows(30);
    g.MaxCols(3);
    g.Sheet(1);
    ASSERT_TRUE(g.clickCell(3, 4));

    EXPECT_FALSE(g.clickSheetTab(3));  // hidden
    EXPECT_FALSE(g.clickSheetTab(5));
    EXPECT_EQ(g.ActiveSheet(), 1);
    const std::pair<int, int> walk[] = {{ui::vbKeyPageDown, 2},
                                        {ui::vbKeyPageDown, 4},  // past the hidden sheet
                                        {ui::vbKeyPageDown, 4},  // the last stays
                                        {ui::vbKeyPageUp, 2}};
    for (auto [key, shown] : walk) {
        g.pressKey(key, ui::vbCtrlMask);
        EXPECT_EQ(g.ActiveSheet(), shown);
    }
    EXPECT_EQ(g.ActiveCol(), 1);  // a sheet not shown before starts at its first cell
    EXPECT_EQ(g.ActiveRow(), 1);

    // The code addresses the 5-row sheet 1; the person is on sheet 4 of 30 rows.
    ASSERT_TRUE(g.clickSheetTab(4));
    EXPECT_EQ(g.Sheet(), 1);
    for (int i = 0; i < 9; ++i) g.pressKey(ui::vbKeyDown);
    EXPECT_EQ(g.ActiveRow(), 10);
    ASSERT_TRUE(g.enterCell(2, 12, "typed on the sheet shown"));
    EXPECT_EQ(g.Sheet(), 1);
    EXPECT_EQ(g.GetText(2, 12), "");
    g.Sheet(4);
    EXPECT_EQ(g.GetText(2, 12), "typed on the sheet shown");

    // Back on sheet 1, its active cell is where it was left.
    ASSERT_TRUE(g.clickSheetTab(1));
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(g.ActiveRow(), 4);
    // Showing another sheet in code ends an edit, keeping what was typed;
    // meanwhile the same cell of another sheet reads its own text.
    g.Sheet(1);
    changes.clear();
    ASSERT_TRUE(g.typeText("77"));
    g.Sheet(4);
    EXPECT_EQ(g.GetText(3, 4), "");
    g.ActiveSheet(4);
    EXPECT_FALSE(g.EditMode());
    EXPECT_EQ(g.ActiveRow(), 12);
    g.Sheet(1);
    EXPECT_EQ(g.GetText(3, 4), "77");
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 4}}));
}

// What a person's action or the end of an edit sets off may leave the
// workbook fewer sheets than the one the code addressed: the code then
// addresses the last sheet, never one that is gone.
TEST_F(SpreadTest, TheCodesSheetComesBackAsTheLastWhenSheetsWentMeanwhile) {
    g.SheetCount(3);
    g.onButtonClicked = [this](int, int, int) { g.SheetCount(2); };
    g.Sheet(3);
    ASSERT_TRUE(g.clickCell(4, 1));  // ticked on the sheet shown, the first
    EXPECT_EQ(g.SheetCount(), 2);
    EXPECT_EQ(g.Sheet(), 2);
    EXPECT_EQ(g.sheetAt(1).value(4, 1).toString(), "1");

    // Showing another sheet in code ends the edit of the shown one; its
    // Change takes a sheet away.
    g.SheetCount(3);
    g.onChange = [this](int, int) { g.SheetCount(2); };
    ASSERT_TRUE(g.clickCell(3, 1));
    ASSERT_TRUE(g.typeText("42"));  // a number cell
    g.Sheet(3);
    g.ActiveSheet(2);
    EXPECT_EQ(g.Sheet(), 2);
    EXPECT_EQ(g.sheetAt(1).value(3, 1).toString(), "42");

    // Showing a sheet that the ending edit's Change takes away is refused,
    // and the grid goes on showing a sheet it has.
    g.ActiveSheet(1);
    g.SheetCount(3);
    ASSERT_TRUE(g.clickCell(3, 1));
    ASSERT_TRUE(g.typeText("7"));
    EXPECT_THROW(g.ActiveSheet(3), vb::VbError);
    EXPECT_EQ(g.SheetCount(), 2);
    EXPECT_EQ(g.ActiveSheet(), 1);
    EXPECT_EQ(g.sheetAt(1).value(3, 1).toString(), "7");
}

// Tab walks the cells a person can act on, row by row: on the protected
// sheet the locked column is passed over, and so are a hidden column and
// the cells a joined cell covers, but a locked button is a stop. Past the
// last cell (before the first) the focus goes on to the next (previous)
// control; Ctrl+Tab leaves from any cell. LeaveCell may keep the cell.
TEST_F(SpreadTest, TabWalksTheCellsAPersonCanActOnAndLeavesPastTheLast) {
    g.ColHidden(5, true);
    g.AddCellSpan(2, 2, 2, 2);  // (2, 2) joins (3, 2), (2, 3) and (3, 3)
    g.Col(1);
    g.Row(4);
    g.CellType(CellTypeButton);
    ASSERT_TRUE(g.clickCell(4, 1));
    auto at = [&] { return std::pair{g.ActiveCol(), g.ActiveRow()}; };
    const std::pair<int, int> forwards[] = {{2, 2}, {4, 2}, {4, 3}, {1, 4}, {2, 4}};
    for (auto cell : forwards) {
        g.pressKey(ui::vbKeyTab);
        EXPECT_EQ(at(), cell);
    }
    g.pressKey(ui::vbKeyTab, ui::vbShiftMask);
    EXPECT_EQ(at(), (std::pair{1, 4}));

    // The last cell: Tab leaves, and Shift+Tab from the next control comes back.
    g.SetActiveCell(4, 5);
    g.pressKey(ui::vbKeyTab);
    EXPECT_EQ(w.ActiveControl(), &w.cmdSave);
    EXPECT_EQ(at(), (std::pair{4, 5}));
    w.pressKey(ui::vbKeyTab, ui::vbShiftMask);
    EXPECT_EQ(w.ActiveControl(), &g);
    // The first cell: Shift+Tab leaves backwards.
    g.SetActiveCell(2, 1);
    g.pressKey(ui::vbKeyTab, ui::vbShiftMask);
    EXPECT_EQ(w.ActiveControl(), &w.cmdClose);
    // Ctrl+Tab and Ctrl+Shift+Tab leave from the middle of the grid.
    g.SetActiveCell(2, 4);
    g.pressKey(ui::vbKeyTab, ui::vbCtrlMask);
    EXPECT_EQ(w.ActiveControl(), &w.cmdSave);
    g.pressKey(ui::vbKeyTab, ui::vbCtrlMask | ui::vbShiftMask);
    EXPECT_EQ(w.ActiveControl(), &w.cmdClose);
    EXPECT_EQ(at(), (std::pair{2, 4}));

    // The frontend's Tab from an editor whose end moved the active cell:
    // the walk goes on from where the key was pressed.
    std::vector<std::vector<int>> leaves;
    bool refuse = false;
    g.onLeaveCell = [&](int c, int r, int nc, int nr, bool& cancel) {
        leaves.push_back({c, r, nc, nr});
        cancel = refuse;
    };
    EXPECT_TRUE(g.pressTab(false, 2, 2));
    EXPECT_EQ(at(), (std::pair{4, 2}));
    EXPECT_EQ(w.ActiveControl(), &g);
    refuse = true;
    EXPECT_TRUE(g.pressTab(false));  // kept by LeaveCell, but the key stays in the grid
    EXPECT_EQ(at(), (std::pair{4, 2}));
    EXPECT_FALSE(g.pressTab(false, 4, 5));
    EXPECT_EQ(leaves, (std::vector<std::vector<int>>{{2, 4, 4, 2}, {4, 2, 4, 3}}));
}

// F2 opens the active cell's edit on its text, as in a spreadsheet: what is
// typed adds to the text, Enter keeps the whole and Escape drops the edit.
TEST_F(SpreadTest, F2EditsTheCellsTextWhereTypingAddsToIt) {
    g.SetText(3, 2, "500");
    ASSERT_TRUE(g.clickCell(3, 2));
    g.pressKey(ui::vbKeyF2);
    ASSERT_TRUE(g.EditMode());
    ASSERT_TRUE(g.typeText("1"));
    g.pressKey(ui::vbKeyReturn);
    EXPECT_EQ(g.GetText(3, 2), "5001");
    g.SetActiveCell(3, 2);
    g.pressKey(ui::vbKeyF2);
    ASSERT_TRUE(g.typeText("9"));
    g.pressKey(ui::vbKeyEscape);
    EXPECT_EQ(g.GetText(3, 2), "5001");
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 2}}));
}

// Escape drops the edit in progress and goes no further: the window's
// Cancel button is pressed only by an Escape that found no edit.
TEST_F(SpreadTest, EscapeDropsAnEditBeforeTheWindowsCancelHearsIt) {
    int cancels = 0;
    w.cmdClose.Cancel(true);
    w.cmdClose.onClick = [&] { ++cancels; };
    g.SetText(3, 2, "500");
    ASSERT_TRUE(g.clickCell(3, 2));
    g.EditMode(true);
    ASSERT_TRUE(g.typeText("7"));
    g.pressKey(ui::vbKeyEscape);
    EXPECT_FALSE(g.EditMode());
    EXPECT_EQ(g.GetText(3, 2), "500");
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(changes.empty());
    g.pressKey(ui::vbKeyEscape);
    EXPECT_EQ(cancels, 1);
}

// Ctrl+X copies the block and clears it by the rule Delete clears by: the
// locked column and the check boxes keep theirs.
TEST_F(SpreadTest, CtrlXCopiesTheBlockAndClearsItAsDeleteDoes) {
    for (int r = 1; r <= 2; ++r) {
        g.SetText(3, r, std::to_string(r * 100));
        g.SetText(4, r, "1");
    }
    ASSERT_TRUE(g.selectBlock(1, 1, 4, 2));
    changes.clear();
    g.pressKey('X', ui::vbCtrlMask);
    EXPECT_EQ(ui::clipboardText(), "Head 1\t\t100\t1\r\nHead 2\t\t200\t1\r\n");
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(g.GetText(1, r), "Head " + std::to_string(r));
        EXPECT_EQ(g.GetText(3, r), "");
        EXPECT_EQ(g.GetText(4, r), "1");
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}}));
}

TEST_F(SpreadTest, ButtonCellsRaiseButtonClickedAndStaticTextTakesNoInput) {
    g.Protect(false);
    g.Row(2);
    g.Col(1);
    g.CellType(CellTypeButton);
    g.TypeButtonText("Detail");
    g.Row(3);
    g.CellType(CellTypeStaticText);
    std::vector<std::vector<int>> clicks;
    g.onButtonClicked = [&](int c, int r, int down) { clicks.push_back({c, r, down}); };
    EXPECT_TRUE(g.clickCell(1, 2));
    EXPECT_TRUE(g.clickCell(4, 2));  // a check box: its new tick
    EXPECT_TRUE(g.clickCell(4, 2));
    EXPECT_EQ(clicks, (std::vector<std::vector<int>>{{1, 2, 0}, {4, 2, 1}, {4, 2, 0}}));
    // From the keyboard: Space presses a button (and ticks a box), and so
    // does Enter, which a number cell takes as the end of its edit.
    clicks.clear();
    g.SetActiveCell(1, 2);
    g.pressKey(ui::vbKeySpace);
    g.pressKey(ui::vbKeyReturn);
    g.SetActiveCell(4, 2);
    g.pressKey(ui::vbKeySpace);
    g.SetActiveCell(3, 2);
    g.pressKey(ui::vbKeySpace);
    g.pressKey(ui::vbKeyReturn);
    EXPECT_EQ(clicks, (std::vector<std::vector<int>>{{1, 2, 0}, {1, 2, 0}, {4, 2, 1}}));
    EXPECT_EQ(g.GetText(3, 2), "") << "a number cell takes no blank";
    EXPECT_FALSE(g.enterCell(1, 3, "typed"));
    EXPECT_FALSE(g.enterCell(1, 2, "typed"));
    EXPECT_EQ(g.GetText(1, 3), "Head 3");
    EXPECT_EQ(g.TypeButtonText(), "");  // row 3 is addressed now
    g.Row(2);
    EXPECT_EQ(g.TypeButtonText(), "Detail");
}

TEST_F(SpreadTest, EventsAreSilencedWhileSwitchedOff) {
    int buttons = 0, closes = 0;
    g.onButtonClicked = [&](int, int, int) { ++buttons; };
    g.onComboCloseUp = [&](int, int, int) { ++closes; };
    g.EventEnabled(false);
    g.clickCell(4, 1);
    g.chooseComboItem(2, 1, 1);
    g.enterCell(3, 1, "5");
    EXPECT_EQ(g.GetText(4, 1), "1");
    EXPECT_EQ(g.GetText(2, 1), "HRA Exemption");
    EXPECT_TRUE(changes.empty());
    g.EventEnabled(true);
    g.chooseComboItem(2, 1, 2);
    g.clickCell(4, 1);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(SpreadTest, RowCopyKeepsFormatsAndClearKeepsFormats) {
    g.SetText(3, 1, "42");
    g.SetCellBorder(1, 1, 5, 1, BorderTop, 0xFF, BorderStyleSolid);
    g.Row(1);
    g.Col(3);
    g.BackColor(65280);
    g.CellNote("check this");
    g.MaxRows(6);  // the new row takes the columns' formats
    EXPECT_EQ(g.cellType(2, 6), CellTypeComboBox);
    g.CopyRowRange(1, 1, 6);
    EXPECT_EQ(g.GetText(3, 6), "42");
    EXPECT_EQ(g.cellFormat(3, 6).backColor, 65280);
    EXPECT_EQ(g.cellFormat(3, 6).note, "check this");
    EXPECT_EQ(g.cellBorder(5, 6, SideTop), (Border{BorderStyleSolid, 0xFF}));
    EXPECT_TRUE(g.cellFormat(1, 6).locked);

    g.ClearRange(1, 6, 5, 6);
    EXPECT_EQ(g.GetText(3, 6), "");
    EXPECT_EQ(g.GetText(1, 6), "");
    EXPECT_EQ(g.cellFormat(3, 6).backColor, 65280);
    EXPECT_EQ(g.cellType(3, 6), CellTypeNumber);
    g.ClearRange(1, 6, 5, 6, false);
    EXPECT_EQ(g.cellFormat(3, 6).backColor, kDefaultBackColor);
    EXPECT_EQ(g.cellType(3, 6), CellTypeNumber);  // the column's kind again
}

TEST_F(SpreadTest, DataRowCountRowsAndColumnsAndSpans) {
    EXPECT_EQ(g.DataRowCnt(), 5);
    g.ClearRange(1, 4, 5, 5);
    EXPECT_EQ(g.DataRowCnt(), 3);
    g.InsertRows(1, 1);  // the last row falls off
    EXPECT_EQ(g.GetText(1, 2), "Head 1");
    EXPECT_EQ(g.GetText(1, 1), "");
    g.DeleteRows(1, 2);
    EXPECT_EQ(g.GetText(1, 1), "Head 2");
    g.DeleteCols(1, 1);
    EXPECT_EQ(g.cellType(1, 1), CellTypeComboBox);
    g.AddCellSpan(1, 1, 3, 2);
    ASSERT_NE(g.sheet().spanAt(3, 2), nullptr);
    EXPECT_EQ(g.sheet().spanAt(4, 2), nullptr);
    EXPECT_EQ(g.GetArray(1, 1, 2, 1),
              (std::vector<std::vector<vb::Variant>>{{vb::Variant(), vb::Variant()}}));
}

// Header rows are addressed from SpreadHeader: row SpreadHeader is row 0, the
// rows below it hold texts of their own; a span there joins header cells, not
// data cells; alignment is kept per cell and per column.
TEST_F(SpreadTest, HeaderRowsSpansAndAlignment) {
    const int header = Spread::SpreadHeader;
    EXPECT_THROW(g.ColHeaderRows(0), vb::VbError);
    g.ColHeaderRows(2);
    g.SetText(2, header, "Life Insurance Premium");
    g.SetText(2, header + 1, "Declared");
    g.Col(3);
    g.Row(header + 1);
    g.Text("Made");
    g.AddCellSpan(2, header, 3, 1);
    EXPECT_EQ(g.GetText(3, header + 1), "Made");
    EXPECT_EQ(g.sheet().headerSpanAt(4, 0)->col, 2);
    EXPECT_EQ(g.sheet().headerSpanAt(4, 1), nullptr);
    EXPECT_EQ(g.sheet().spanAt(4, 1), nullptr) << "no data cell joined";
    EXPECT_EQ(g.GetText(3, 1), "") << "no data cell written";
    // Header cells hold texts whatever the column's kind (column 2 takes only
    // its drop-down entries).
    EXPECT_EQ(g.GetText(2, header), "Life Insurance Premium");
    // Fewer header rows drop what the rows beyond held.
    g.ColHeaderRows(1);
    g.ColHeaderRows(2);
    EXPECT_EQ(g.GetText(3, header + 1), "");

    EXPECT_EQ(g.cellFormat(2, 1).hAlign, TypeHAlignByKind);
    g.Col(2);
    g.Row(-1);
    g.TypeHAlign(TypeHAlignRight);
    EXPECT_EQ(g.cellFormat(2, 5).hAlign, TypeHAlignRight);
    EXPECT_EQ(g.cellFormat(3, 5).hAlign, TypeHAlignByKind);
    EXPECT_THROW(g.TypeHAlign(7), vb::VbError);
}

TEST(ColumnLetters, BothWays) {
    struct Case {
        int number;
        const char* letters;
    } cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},
                 {53, "BA"}, {256, "IV"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Spread::ColNumberToLetter(c.number), c.letters);
        EXPECT_EQ(Spread::ColLetterToNumber(c.letters), c.number);
    }
    EXPECT_EQ(Spread::ColLetterToNumber("iv"), 256);
    EXPECT_EQ(Spread::ColLetterToNumber("A1"), 0);
    EXPECT_EQ(Spread::ColLetterToNumber(""), 0);
    EXPECT_EQ(Spread::ColNumberToLetter(0), "");
}

TEST_F(SpreadTest, ExportWritesEverySheetsValuesAndALog) {
    std::string folder = freshFolder();
    g.SetText(2, 1, "LTA");
    g.SetText(3, 1, "1500.5");
    g.SetText(4, 1, "1");
    g.SetText(4, 2, "0");
    g.SetText(5, 1, "01/04/2026");
    g.SetText(1, 0, "Head");  // header text for the header flag
    g.SheetName("Settings");
    g.SheetCount(2);
    g.Sheet(2);
    g.SheetName("Notes");
    g.SheetVisible(false);
    g.SetText(1, 1, "रुपये");

    std::string book = os::joinPath(folder, "book.xls");
    ASSERT_TRUE(g.ExportExcelBook(book, book + ".log", ExcelSaveFlagColHeaders))
        << os::readAllText(book + ".log");
    auto read = xls::xlstest::readWithXlrd(book, folder);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Settings");
    ASSERT_GE(read[0].rows.size(), 3u);
    EXPECT_EQ(read[0].rows[0], (std::vector<std::string>{"Head", "B", "C", "D", "E"}));
    EXPECT_EQ(read[0].rows[1],
              (std::vector<std::string>{"Head 1", "LTA", "1500.5", "1", "2026-04-01"}));
    EXPECT_EQ(read[0].rows[2], (std::vector<std::string>{"Head 2", "", "", "0", ""}));
    EXPECT_EQ(read[1].rows, (xls::xlstest::Rows{{"A"}, {"रुपये"}}));
    std::string log = os::readAllText(book + ".log");
    EXPECT_NE(log.find("Export completed"), std::string::npos) << log;

    // One sheet under another name, no log asked for.
    std::string one = os::joinPath(folder, "one.xls");
    g.Sheet(2);
    ASSERT_TRUE(g.ExportToExcel(one, "Sheet1", ""));
    auto fx = xls::xlstest::readWithFreexl(one);
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].name, "Sheet1");
    EXPECT_FALSE(os::fileExists(one + ".log"));
}

// A workbook, its log and a saved grid file hold employees' figures: each is
// its user's alone whatever the umask, and a log name that is a link is not
// written through.
TEST_F(SpreadTest, ExportedAndSavedFilesArePrivate) {
    std::string folder = freshFolder();
    g.SetText(1, 1, "PAN");
    const std::string book = os::joinPath(folder, "book.xls"),
                      saved = os::joinPath(folder, "grid.ss7");
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(g.ExportExcelBook(book, book + ".log"));
    g.SaveToFile(saved);
    ::umask(oldMask);
    for (const auto& file : {book, book + ".log", saved}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    const std::string target = os::joinPath(folder, "target.txt");
    os::writeText(target, "kept");
    ASSERT_EQ(::symlink(target.c_str(), os::joinPath(folder, "linked.log").c_str()), 0);
    EXPECT_TRUE(
        g.ExportExcelBook(os::joinPath(folder, "two.xls"), os::joinPath(folder, "linked.log")));
    EXPECT_EQ(os::readAllText(target), "kept");
}

TEST_F(SpreadTest, AnExportBeyondTheFormatsRowsFailsAndSaysWhyInTheLog) {
    std::string folder = freshFolder();
    std::string book = os::joinPath(folder, "big.xls");
    g.MaxRows(65537);
    g.SetText(3, 65537, "1");
    EXPECT_FALSE(g.ExportExcelBook(book, book + ".log"));
    EXPECT_FALSE(os::fileExists(book));
    std::string log = os::readAllText(book + ".log");
    EXPECT_NE(log.find("Export failed"), std::string::npos) << log;
    EXPECT_NE(log.find("65536 rows"), std::string::npos) << log;
    EXPECT_EQ(os::listFiles(folder),
              (std::vector<std::string>{"big.xls.log"}));  // no half-written file

    EXPECT_FALSE(g.ExportExcelBook(os::joinPath(folder, "no/such/folder.xls"), ""));
}

}  // namespace
}  // namespace tds::grid
