#pragma once
// The spreadsheet grid control of the windows: a workbook of sheets of cells.
//
// Addressing. As the windows' code expects, the grid addresses one sheet at a
// time (Sheet, from 1), which need not be the sheet shown (ActiveSheet); the
// cell properties (Text, Value, CellType, Lock, colours, note, ...) read and
// write the cell at Col and Row of the addressed sheet. With BlockMode set, a
// property write goes to the whole block Col..Col2 x Row..Row2. A Col or Row of
// -1 addresses every column or every row. Row 0 is the column-header row and
// column 0 the row-header column. The coordinate-taking helpers (GetText,
// SetText, cellText, ...) do the same on the addressed sheet. With several
// column-header rows (ColHeaderRows), header row h is addressed as row
// SpreadHeader + h (SpreadHeader itself is row 0): its texts, its height and
// header cells joined by AddCellSpan.
//
// Values. A cell holds a Variant; its Text is that value as its kind shows it:
// number cells the plain number text, date cells "dd/MM/yyyy", check boxes "1"
// or "0" ("" when never set), drop-down lists the chosen entry. Text written in
// code is taken by the cell's kind: a number cell keeps a number (grouping
// commas allowed) and keeps any other text as text, so that the code reading
// it can refuse it; a date cell reads a date; a drop-down list takes only one
// of its entries (or "") and leaves the cell as it was otherwise. A Value
// written in code to an edit, static or button cell is kept as given (a
// number stays a number, and exports as one).
//
// Lock and protection. A locked cell refuses a person's input (typing, paste,
// fill, Delete, ticking) only while its sheet is protected (Protect); cells
// are not locked unless set so. Writes in code are never refused by the lock.
//
// A person's value entering a cell. Whether typed (the edit ends: Enter, Tab,
// a click elsewhere), pasted, filled by a window's key or cleared with
// Delete, a value a person gives a cell meets one rule: a locked cell of a
// protected sheet, a hidden row or column, a button or static text, and the
// cell being edited are passed over (they keep what they hold); a cell whose
// kind refuses the value keeps its own -- a number cell takes a number
// (grouping commas allowed) and no word or date, a date cell a date within
// its bounds (eight digits read as a masked date box reads them: "15042015"
// is 15/04/2015), a drop-down list one of its entries, a check box a tick (a
// number, True or False). Clearing empties every cell it reaches but a check
// box. A typed text, a paste or a fill that a cell refused says so once, in
// one message naming how many cells kept their values and why; the rest of
// it lands. A number cell besides takes no letter as it is typed. The
// windows' own keys (paste, fill, clear) use the same entries
// (ClipboardPaste, fillCells, clearCells), never writes in code.
//
// Events (all suppressed while EventEnabled is false):
// - onChange(col, row): a person changed the cell (an edit committed, a paste
//   or fill the cell took -- its value the same or not --, a Delete that
//   emptied it, a tick, a drop-down choice) -- never a write in code;
// - onLeaveCell(col, row, newCol, newRow, cancel): a person moves the active
//   cell; setting cancel keeps it where it is. SetActiveCell in code raises none;
// - onKeyDown (the control's): before the grid acts on a key; setting the key
//   code to 0 consumes it;
// - onButtonClicked(col, row, buttonDown): a person clicked a button cell or
//   ticked/unticked a check box;
// - onComboCloseUp(col, row, selChange): a drop-down list closed; selChange is
//   1 when the choice changed.
// ReDraw only records whether repainting is suspended: the model is always
// current, and a frontend paints when it is switched back on.
//
// A person's actions (tests and the frontend use these): clickCell,
// selectBlock, extendBlock, typeText, enterCell, chooseComboItem, pressKey (the
// control's), clickSheetTab. Each returns false when the grid refused the
// input. A person works on the sheet shown, whichever sheet the code
// addresses: during the action the shown sheet is addressed, and the code's
// addressing comes back after it.
//
// Keys that move, as in a spreadsheet: the arrows one cell, Home and End to
// the first and the last column, Page Up and Page Down a page of rows
// (pageRows), Ctrl+Home to the first cell and Ctrl+End to the last cell (the
// last row holding data, in the last column); hidden rows and columns are
// passed over. A move ends the selection. With Shift held the same keys shape
// a block instead: the active cell stays where the block began and the
// block's far corner moves.
//
// Tab and Shift+Tab walk the cells row by row, as a Windows grid's do, and
// only the cells a person can act on: hidden rows and columns, the cells a
// joined cell covers and, on a protected sheet, the locked cells (a button
// aside) are passed over. Past the last such cell (before the first) Tab
// leaves the grid for the next (previous) control of the window; Ctrl+Tab
// and Ctrl+Shift+Tab leave it from any cell (pressTab, and the window's Tab).
//
// Other keys of a person: Space ticks a check box and presses a button cell,
// as Enter does a button cell when the window's KeyDown gives Enter no use of
// its own; Escape drops an edit in progress (the cell keeps its value) and
// goes no further; Ctrl+C copies, Ctrl+V pastes and Ctrl+X cuts: it copies
// the block and clears it as Delete does (clearCells).
//
// Sheets on screen. The workbook shows a tab for every visible sheet, named
// as the sheet; a click on a tab (clickSheetTab) or Ctrl+PgDn / Ctrl+PgUp
// (the next or the previous visible sheet) makes that sheet the one shown.
// Each sheet keeps its own active cell: showing another sheet (in code or by
// a person) ends an edit in progress (keeping what was typed), clears the
// selected blocks and brings back the active cell that sheet had.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/grid/cell_format.h"
#include "platform/grid/sheet.h"
#include "platform/ui/control.h"

namespace tds::grid {

// Flags of the Excel export.
enum ExcelSaveFlags : int {
    ExcelSaveFlagNone = 0,
    ExcelSaveFlagColHeaders = 1,  // the column header row is written above the data
    ExcelSaveFlagRowHeaders = 2,  // the row header column is written left of the data
};

// What a person's paste, fill or clear did: the cells that took the value
// (or were emptied), and those whose kind refused it, with each reason once.
struct InputTally {
    int taken = 0;
    int refused = 0;
    std::vector<std::string> reasons;
};

class Spread : public ui::Control {
  public:
    // Rows SpreadHeader .. SpreadHeader + ColHeaderRows - 1 are the column headers.
    static constexpr int SpreadHeader = -1000;

    Spread(ui::Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "fpSpread"; }
    // Enter confirms the cell and moves on (the grid's own rule).
    bool takesEnter() const override { return true; }

    // Workbook and addressing.
    int SheetCount() const { return static_cast<int>(state_.sheets.size()); }
    void SheetCount(int n);  // at least 1; new sheets are named "Sheet<n>"
    int Sheet() const { return state_.sheet; }
    void Sheet(int n);  // error 380 outside 1..SheetCount
    int ActiveSheet() const { return state_.activeSheet; }
    void ActiveSheet(int n);
    std::string SheetName() const;
    void SheetName(std::string v);
    bool SheetVisible() const;
    void SheetVisible(bool v);
    grid::Sheet& sheet();  // the addressed sheet
    const grid::Sheet& sheet() const;
    grid::Sheet& sheetAt(int n);  // from 1

    int Col() const { return state_.col; }
    void Col(int v) { state_.col = v; }
    int Row() const { return state_.row; }
    void Row(int v) { state_.row = v; }
    int Col2() const { return state_.col2; }
    void Col2(int v) { state_.col2 = v; }
    int Row2() const { return state_.row2; }
    void Row2(int v) { state_.row2 = v; }
    bool BlockMode() const { return state_.blockMode; }
    void BlockMode(bool v) { state_.blockMode = v; }

    int ColHeaderRows() const { return sheet().colHeaderRows(); }
    void ColHeaderRows(int n);  // 1..8, else error 380
    // Whether the column headers (their texts, or the column letters) are
    // shown above the cells; a grid of one totals row under another shows none.
    bool DisplayColHeaders() const { return state_.displayColHeaders; }
    void DisplayColHeaders(bool v) { state_.displayColHeaders = v; }
    // A grid drawn as the continuation of `above` (a totals row under the
    // grid it sums; null for none): its row headers and each of its columns
    // as wide as that grid draws its own, and it scrolls sideways with that
    // grid, so that each cell stands under the column it belongs to. It has
    // no scroll bar of its own.
    const Spread* alignedUnder() const { return state_.alignedUnder; }
    void alignUnder(const Spread* above) { state_.alignedUnder = above; }
    int MaxRows() const { return sheet().maxRows(); }
    void MaxRows(int n);
    int MaxCols() const { return sheet().maxCols(); }
    void MaxCols(int n);
    // The last row holding data (0 when none).
    int DataRowCnt() const { return sheet().lastDataRow(); }
    int DataColCnt() const { return sheet().lastDataCol(); }

    // The active cell of the addressed sheet.
    int ActiveCol() const { return state_.activeCol; }
    int ActiveRow() const { return state_.activeRow; }
    void SetActiveCell(int col, int row);  // clamped into the data area; no LeaveCell

    // Properties of the addressed cell (or block, with BlockMode).
    std::string Text() const;
    void Text(const std::string& v);
    vb::Variant Value() const;
    void Value(const vb::Variant& v);
    int CellType() const;
    void CellType(int v);
    bool Lock() const;
    void Lock(bool v);
    long BackColor() const;
    void BackColor(long v);
    long ForeColor() const;
    void ForeColor(long v);
    bool FontBold() const;
    void FontBold(bool v);
    // TypeHAlignLeft, TypeHAlignRight, TypeHAlignCenter or TypeHAlignByKind
    // (else error 380).
    int TypeHAlign() const;
    void TypeHAlign(int v);
    // Whether the cell's text runs over several lines, wrapping at its width.
    bool TypeEditMultiLine() const;
    void TypeEditMultiLine(bool v);
    std::string CellNote() const;
    void CellNote(std::string v);
    // The entries of a drop-down list, separated by tabs.
    std::string TypeComboBoxList() const;
    void TypeComboBoxList(const std::string& tabSeparated);
    void comboItems(std::vector<std::string> items);  // the same from a list
    std::string TypeCheckText() const;
    void TypeCheckText(std::string v);
    std::string TypeButtonText() const;
    void TypeButtonText(std::string v);
    // A date cell's bounds: a person's date before TypeDateMin or after
    // TypeDateMax is refused (and told, as every refusal of a person's value
    // is). A date of serial 0 leaves that side open; writes in code are never
    // refused by them. Only the day counts.
    vb::Date TypeDateMin() const;
    void TypeDateMin(vb::Date v);
    vb::Date TypeDateMax() const;
    void TypeDateMax(vb::Date v);
    bool Protect() const { return sheet().protect(); }
    void Protect(bool v) { sheet().protect(v); }

    // Rows and columns of the addressed sheet.
    // The width as shown: 0 while the column is hidden (its width is kept).
    double ColWidth(int col) const { return sheet().colHidden(col) ? 0 : sheet().colWidth(col); }
    void ColWidth(int col, double twips) { sheet().colWidth(col, twips); }
    double RowHeight(int row) const;
    void RowHeight(int row, double twips);
    bool ColHidden(int col) const { return sheet().colHidden(col); }
    void ColHidden(int col, bool v) { sheet().colHidden(col, v); }
    bool RowHidden(int row) const { return sheet().rowHidden(row); }
    void RowHidden(int row, bool v) { sheet().rowHidden(row, v); }
    int ColsFrozen() const { return sheet().colsFrozen(); }
    void ColsFrozen(int n) { sheet().colsFrozen(n); }
    int RowsFrozen() const { return sheet().rowsFrozen(); }
    void RowsFrozen(int n) { sheet().rowsFrozen(n); }

    // Coordinate helpers on the addressed sheet.
    std::string GetText(int col, int row) const;
    void SetText(int col, int row, const std::string& v);
    vb::Variant GetValue(int col, int row) const { return sheet().value(col, row); }
    void SetValue(int col, int row, const vb::Variant& v);
    // The entry of a drop-down list cell that was chosen (from 0; -1 for none).
    // Entries may share a text; the index tells which one a person picked.
    int ComboIndex(int col, int row) const { return sheet().comboIndex(col, row); }
    // Chooses entry `index` in code (-1 empties the cell); error 380 out of range.
    void ComboIndex(int col, int row, int index);
    const CellFormat& cellFormat(int col, int row) const { return sheet().format(col, row); }
    int cellType(int col, int row) const { return cellFormat(col, row).type; }
    // Locked and protected: a person cannot change the cell.
    bool lockedForInput(int col, int row) const;
    // Sets a border on the given sides (BorderIndex) of every cell of the block.
    void SetCellBorder(int col, int row, int col2, int row2, int index, long color, int style);
    Border cellBorder(int col, int row, BorderSide side) const;
    // A span in the header rows (row SpreadHeader + h) joins header cells.
    void AddCellSpan(int col, int row, int numCols, int numRows);
    void RemoveCellSpan(int col, int row);
    void CopyRowRange(int row1, int row2, int destRow);
    // Empties a block's values, keeping its formats unless dataOnly is false.
    void ClearRange(int col, int row, int col2, int row2, bool dataOnly = true);
    void InsertRows(int row, int n);
    void DeleteRows(int row, int n);
    void InsertCols(int col, int n);
    void DeleteCols(int col, int n);
    // The values of a block, by row then column.
    std::vector<std::vector<vb::Variant>> GetArray(int col, int row, int col2, int row2) const;
    static std::string ColNumberToLetter(int col);
    static int ColLetterToNumber(const std::string& letters);

    // Selected blocks (a single clicked cell is no block).
    int SelectionCount() const { return static_cast<int>(state_.selections.size()); }
    Block GetSelection(int index) const;  // from 0; error 380 out of range
    void AddSelection(int col, int row, int col2, int row2);
    void ClearSelection() { state_.selections.clear(); }

    // A person's paste of the clipboard text (Ctrl+V), by the rule above. One
    // value (a text without a tab or a line break, a line end after it aside)
    // goes into every shown cell of each selected block, or into the active
    // cell when none is selected. Rows (split at line breaks) of cells (split
    // at tabs) spread from the active cell, or the first selected block's
    // first cell, over the shown rows and columns on, within the sheet: a
    // hidden row or column is passed over as the moving keys pass over it.
    // What the cells took and refused is counted; refusals are told once.
    InputTally ClipboardPaste();
    // Copies the shown cells of the first selected block (or the active cell)
    // as tab-separated text, each row ending in a line break; a single cell
    // as its text alone.
    void ClipboardCopy() const;
    // The blocks a person's key acts on: the selected ones, or the active cell.
    std::vector<Block> inputBlocks() const;
    // A person's fill: `text` into every shown cell of the blocks, by the rule
    // above, as a paste of one value (refusals told once).
    InputTally fillCells(const std::vector<Block>& blocks, const std::string& text);
    // A person's clear (Delete) of the shown cells of the blocks, by the rule
    // above: check boxes keep their ticks. Change fires for each cell emptied.
    InputTally clearCells(const std::vector<Block>& blocks);

    bool EditMode() const { return state_.editing; }
    // True starts editing the active cell when a person could change it (a
    // cell that takes text, or one with a drop-down list, which the desktop
    // shows dropped); false ends the edit and keeps what was typed (Change
    // fires when it differs).
    void EditMode(bool v);

    bool ReDraw() const { return state_.reDraw; }
    void ReDraw(bool v) { state_.reDraw = v; }
    bool EventEnabled() const { return state_.eventEnabled; }
    void EventEnabled(bool v) { state_.eventEnabled = v; }

    // Export to an Excel 97-2003 workbook: every sheet (ExportExcelBook) or the
    // addressed sheet under `sheetName` (ExportToExcel). Cell values without
    // formulas: numbers as numbers, dates as dates, check boxes 1 or 0, texts
    // in Unicode; with the cells' alignment, lines and the colours given them,
    // the rows' heights and the columns' widths, hidden ones hidden. When
    // logPath is not empty, the export writes there what it did or why it
    // failed. False when the workbook could not be written (a sheet beyond the
    // format's 65,536 rows or 256 columns, a file that cannot be created); then
    // the file at `path` is left as it was.
    bool ExportExcelBook(const std::string& path, const std::string& logPath,
                         int flags = ExcelSaveFlagNone);
    bool ExportToExcel(const std::string& path, const std::string& sheetName,
                       const std::string& logPath, int flags = ExcelSaveFlagNone);
    // Why the last export failed, as its log says it (a full disk names the
    // disk and its mount: the log itself may find no room); "" after one that
    // went through.
    const std::string& ExportFailure() const { return exportFailure_; }

    // The whole workbook (every sheet's cells, formats, sizes, hidden and
    // frozen rows and columns, spans, protection) in a file of the grid's own
    // format: a template a window loads and fills. SaveToFile fails with error
    // 75 when the file cannot be written. LoadFromFile replaces the workbook;
    // a file that cannot be read or is not a sound grid file fails with error
    // 75 or 32000 (naming what is wrong) and leaves the grid as it was.
    void SaveToFile(const std::string& path) const;
    void LoadFromFile(const std::string& path);
    // The same through a text (the file's content).
    std::string saveToText() const;
    void loadFromText(const std::string& text);

    std::function<void(int col, int row)> onChange;
    std::function<void(int col, int row, int newCol, int newRow, bool& cancel)> onLeaveCell;
    std::function<void(int col, int row, int buttonDown)> onButtonClicked;
    std::function<void(int col, int row, int selChange)> onComboCloseUp;

    // A person's actions.
    // Clicks a cell: the active cell moves there (LeaveCell), the selection is
    // cleared; a check box is ticked or unticked, a button clicked.
    bool clickCell(int col, int row);
    // Drags over a block from (col, row) to (col2, row2): the active cell moves
    // to where the drag began; `add` keeps the blocks selected before (Ctrl
    // held). A col (or row) of -1 selects whole rows (columns), as a click on
    // a row's (column's) heading does; the active cell then goes to the first
    // shown column (row).
    bool selectBlock(int col, int row, int col2, int row2, bool add = false);
    // Shift+click: the block runs from the active cell, which stays, to this
    // cell (-1 as in selectBlock: whole rows or columns); on the active cell
    // itself no block is left.
    bool extendBlock(int col, int row);
    // The rows a page of the grid holds on the screen (the frontend tells as
    // it draws it): Page Up and Page Down move by that many.
    int pageRows() const { return pageRows_; }
    void pageRows(int n) { pageRows_ = std::max(1, n); }
    // Clicks the tab of sheet n (from 1): it becomes the sheet shown. False
    // when there is no such sheet or it is hidden.
    bool clickSheetTab(int n);
    // Presses Tab (Shift+Tab with `backwards`) in the cell (col, row), the
    // active cell when 0: the next (previous) cell that Tab walks to becomes
    // the active cell (LeaveCell may keep it where it is). The walk starts
    // from the cell the key was pressed in even when the end of an edit moved
    // the active cell meanwhile (the settings window's advance after a
    // choice). False when there is no such cell: Tab leaves the grid.
    bool pressTab(bool backwards, int col = 0, int row = 0);
    // Types at the active cell (starting an edit that replaces its text).
    bool typeText(const std::string& text);
    // Clicks the cell, types `text` over it and commits with Enter.
    bool enterCell(int col, int row, const std::string& text);
    // Opens the drop-down list of a cell and chooses an entry; false when the
    // cell is no drop-down list, is locked, or has no such entry.
    bool chooseComboItem(int col, int row, const std::string& item);
    bool chooseComboItem(int col, int row, int index);

    void saveDesign() override;
    void restoreDesign() override;

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;
    bool userEscape() override;
    bool userTab(bool backwards) override;

  private:
    struct State {
        std::vector<grid::Sheet> sheets{grid::Sheet("Sheet1", 500, 500)};
        int sheet = 1, activeSheet = 1;
        int col = 1, row = 1, col2 = 1, row2 = 1;
        bool blockMode = false;
        int activeCol = 1, activeRow = 1;
        // The active cell each sheet left behind when another was shown.
        std::map<int, std::pair<int, int>> sheetActiveCells;
        std::vector<Block> selections;
        // The far corner of the last block a person shaped (the active cell is
        // the other); -1 for whole rows or columns.
        int extentCol = 1, extentRow = 1;
        bool editing = false;
        std::string editText;
        bool reDraw = true;
        bool eventEnabled = true;
        bool displayColHeaders = true;
        const Spread* alignedUnder = nullptr;
    };
    Block addressed() const;  // the cell, or the block with BlockMode
    void editAddressed(const std::function<void(CellFormat&)>& edit);
    // Writes a text into a cell as its kind takes it; false when refused.
    bool writeText(int col, int row, const std::string& text);
    // A person's value into one cell of the addressed sheet, by the rule
    // above, counted in `tally`; Change raised when the cell took it, unless
    // an empty cell was cleared.
    void userWrite(int col, int row, const std::string& text, InputTally& tally);
    // A person's `text` into the shown cells of the blocks (userWrite), untold;
    // with `keepTicks` the check boxes are passed over.
    InputTally writeBlocks(const std::vector<Block>& blocks, const std::string& text,
                           bool keepTicks = false);
    // The one message for the cells a person's paste or fill could not fill
    // and, for a paste, what found no cell to land in (`unplaced`, a
    // sentence; empty: none).
    static void tellRefused(const InputTally& tally, const std::string& action,
                            const std::string& unplaced = {});
    bool moveActive(int col, int row);  // a person's move, with LeaveCell
    // A key that moves the active cell, or with `extend` the block's far corner.
    void navigate(int keyCode, bool ctrl, bool extend);
    // Whether Tab stops at the cell of the addressed sheet.
    bool tabStop(int col, int row) const;
    // Tab's walk from (col, row); false when no cell is left to walk to.
    bool walkTab(bool backwards, int col, int row);
    // A person presses the button cell (col, row).
    void pressButton(int col, int row);
    // The last block becomes the one from the active cell to (col, row).
    void shapeBlock(int col, int row);
    // `count` shown columns (rows) on from `from` in direction `step`, or the
    // last shown one on the way; `from` when there is none.
    int shownCol(int from, int count, int step) const;
    int shownRow(int from, int count, int step) const;
    // The visible sheet after (step 1) or before (step -1) the shown one; 0 for none.
    int neighbourSheet(int step) const;
    bool commitEdit();
    // The header row a row number addresses (0 for row 0), -1 for a data row.
    int headerRowOf(int row) const;
    void toggleCheck(int col, int row);
    bool exportSheets(const std::vector<int>& sheets, const std::string& path,
                      const std::string& sheetName, const std::string& logPath, int flags);
    bool events() const { return state_.eventEnabled; }

    State state_;
    State designed_;
    int pageRows_ = 20;
    std::string exportFailure_;
};

// A person works on the sheet shown, whichever sheet the code addresses:
// while one of these lives the shown sheet is addressed, and then the sheet
// the code addressed is addressed again (the last sheet, when what was done
// meanwhile left the workbook fewer sheets). The grid's own actions and a
// frontend reading the sheet it draws both go through it.
class ShownSheetAddressed {
  public:
    explicit ShownSheetAddressed(Spread& spread);
    ~ShownSheetAddressed();
    ShownSheetAddressed(const ShownSheetAddressed&) = delete;
    ShownSheetAddressed& operator=(const ShownSheetAddressed&) = delete;

  private:
    Spread& spread_;
    int addressed_;
};

// Code that works on one sheet for a while, whichever sheet its caller
// addresses: while one of these lives `sheet` is addressed, and then the
// sheet addressed before is addressed again (the last sheet, when what was
// done meanwhile left the workbook fewer sheets), also when what was done
// failed. A sheet outside the workbook raises error 380 and addresses nothing.
class SheetAddressed {
  public:
    SheetAddressed(Spread& spread, int sheet) : spread_(spread), addressed_(spread.Sheet()) {
        spread_.Sheet(sheet);
    }
    ~SheetAddressed() { spread_.Sheet(std::min(addressed_, spread_.SheetCount())); }
    SheetAddressed(const SheetAddressed&) = delete;
    SheetAddressed& operator=(const SheetAddressed&) = delete;

  private:
    Spread& spread_;
    int addressed_;
};

}  // namespace tds::grid
