// Editing the return workbook in its window: the keys the window handles
// itself (Ctrl+V, Delete, F2, Enter), the red frame of the current row, the
// removal of a cell's error mark as soon as the cell is edited or cleared,
// the jump from an error in the tree to its cell, and the tick column for
// deleting rows.
#include <algorithm>
#include <cstdio>

#include "core/value_helpers.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_columns.h"

namespace tds {

namespace {

constexpr int kKeyV = 86;
constexpr int kKeyDelete = 46;
constexpr int kKeyF2 = 113;
constexpr int kKeyEnter = 13;

constexpr long kFrameColor = 255;  // red
constexpr long kLineColor = 0;     // black
constexpr int kBorderThin = 11;
constexpr int kBorderSolid = 1;
constexpr int kBorderAll = 15;  // left + right + top + bottom
constexpr int kBorderTop = 4;

// The first row of the tick column: below the headings of each sheet.
int firstTickRow(int sheet) {
    return sheet == ret::sheet::Deductees ? 2 : ret::salary::HeaderRows + 1;
}

// The error node key of a cell: "Qelvar", sheet in 3 digits, column and row in 5.
std::string errorNodeKey(int sheet, int col, int row) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Qelvar%03d%05d%05d", sheet, col, row);
    return buf;
}

}  // namespace

void FrmQuarterlyReturn::wireEditing() {
    fpSpread1.onChange = [this](int col, int row) {
        if (mblProcessing || fpSpread1.Sheet() != fpSpread1.ActiveSheet()) return;
        fpSpread1.BlockMode(false);
        RectifyCell(fpSpread1.ActiveSheet(), col, row);
    };
    fpSpread1.onKeyDown = [this](int& keyCode, int shift) { gridKeyDown(keyCode, shift); };
    fpSpread1.onComboCloseUp = [this](int, int, int) { advance(); };
    fpSpread1.onLeaveCell = [this](int col, int row, int newCol, int newRow, bool&) {
        highlightRow(col, row, newCol, newRow);
    };
    TVErrors.onNodeClick = [this](ui::Node& node) { errorNodeClick(node); };
    // A click on an error, or Enter on the one the arrows chose, takes the
    // keys to its cell, where the clerk corrects it; the arrows alone show
    // the cell and leave the keys in the list to walk on.
    TVErrors.onClick = [this] { keysToErrorCell(); };
    TVErrors.onKeyDown = [this](int& keyCode, int shift) {
        if (keyCode != ui::vbKeyReturn || shift != 0 || !TVErrors.SelectedItem()) return;
        errorNodeClick(*TVErrors.SelectedItem());
        keysToErrorCell();
        keyCode = 0;
    };
    ChkDeleteAllowed.onClick = [this] { allowDeleteClick(); };
    CmdMarkNoPAN.onClick = [this] { markNoPanClick(); };
    CmdOk.onClick = [this] { cmdOkClick(); };
    CmdSave.onClick = [this] { saveClick(); };
    CmdErrorClose.onClick = [this] { PicErrors.Visible(false); };
    CmdViewErrorList.onClick = [this] { PicErrors.Visible(!PicErrors.Visible()); };
    PicErrors.onMouseDown = [this](int button, int, double x, double y) {
        if (button & ui::vbLeftButton) errorPanelGrip_ = std::pair{x, y};
    };
    PicErrors.onMouseMove = [this](int button, int, double x, double y) {
        dragErrorPanel(button, x, y);
    };
    PicErrors.onMouseUp = [this](int, int, double, double) { errorPanelGrip_.reset(); };
}

void FrmQuarterlyReturn::dragErrorPanel(int button, double x, double y) {
    if (!(button & ui::vbLeftButton) || !errorPanelGrip_) return;
    // The grip stays under the pointer; the panel stays inside the window.
    const double left = PicErrors.Left() + x - errorPanelGrip_->first;
    const double top = PicErrors.Top() + y - errorPanelGrip_->second;
    PicErrors.Left(std::clamp(left, 0.0, std::max(0.0, Width() - PicErrors.Width())));
    PicErrors.Top(std::clamp(top, 0.0, std::max(0.0, Height() - PicErrors.Height())));
}

void FrmQuarterlyReturn::RectifyCell(int SheetNo, int Col, int Row) {
    {
        const grid::SheetAddressed addressed(fpSpread1, SheetNo);
        fpSpread1.BlockMode(false);
        fpSpread1.Col(Col);
        fpSpread1.Row(Row);
        if (fpSpread1.BackColor() != kErrorBackColor) return;
        fpSpread1.BackColor(kClearedBackColor);
        fpSpread1.CellNote("");
    }
    const std::string key = errorNodeKey(SheetNo, Col, Row);
    if (!NodeExists(TVErrors, key)) return;
    ui::Node* parent = TVErrors.node(key).Parent();
    const std::string parentKey = parent ? parent->Key() : "";
    TVErrors.remove(key);
    if (parent && TVErrors.node(parentKey).Children() == 0) TVErrors.remove(parentKey);
    if (TVErrors.count() == 0) {
        PicErrors.Visible(false);
        CmdViewErrorList.Visible(false);
    }
}

void FrmQuarterlyReturn::DeleteCell(int shno, long rno, long cno) {
    fpSpread1.Sheet(shno);
    const int col = static_cast<int>(cno), row = static_cast<int>(rno);
    // A person clears the sheet on screen, by the grid's rule (locked cells,
    // check boxes and the cell being edited keep theirs); the mark goes in
    // any case.
    if (shno == fpSpread1.ActiveSheet()) fpSpread1.clearCells({{col, row, col, row}});
    if (!mblProcessing) RectifyCell(shno, col, row);
}

void FrmQuarterlyReturn::gridKeyDown(int& keyCode, int shift) {
    grid::Spread& g = fpSpread1;
    const int shown = g.ActiveSheet();
    if (keyCode == kKeyV && shift == ui::vbCtrlMask) {
        // One value fills the open cells of the selected blocks, rows spread
        // from the active cell: the grid's rule for a person's paste. Each
        // cell that takes a value raises Change, which takes its mark away.
        g.Sheet(shown);
        g.ClipboardPaste();
        keyCode = 0;
        return;
    }
    if (keyCode == kKeyDelete) {
        if (g.SelectionCount() == 0) {
            DeleteCell(shown, g.ActiveRow(), g.ActiveCol());
            return;
        }
        const std::vector<grid::Block> blocks = g.inputBlocks();
        g.clearCells(blocks);
        // A cleared block loses its marks, the cells that keep their text too.
        if (!mblProcessing) {
            g.Sheet(shown);
            for (const grid::Block& b : blocks)
                for (int r = b.row; r <= b.row2; ++r)
                    for (int c = b.col; c <= b.col2; ++c)
                        if (!g.RowHidden(r) && !g.ColHidden(c)) RectifyCell(shown, c, r);
        }
        keyCode = 0;
        return;
    }
    if (keyCode == kKeyF2) {
        g.Sheet(shown);
        g.Col(g.ActiveCol());
        g.Row(g.ActiveRow());
        if (g.Lock() || g.EditMode()) return;
        g.EditMode(true);
        keyCode = 0;
        return;
    }
    if (keyCode == kKeyEnter) {
        g.Sheet(shown);
        if (g.cellType(g.ActiveCol(), g.ActiveRow()) == grid::CellTypeComboBox || g.EditMode())
            return;
        advance();
        keyCode = 0;
    }
}

void FrmQuarterlyReturn::advance() {
    grid::Spread& g = fpSpread1;
    g.Sheet(g.ActiveSheet());
    g.BlockMode(false);
    const int oldCol = g.ActiveCol(), oldRow = g.ActiveRow();
    const int newRow = std::min(oldRow + 1, g.MaxRows());
    g.SetActiveCell(oldCol, newRow);
    highlightRow(oldCol, oldRow, g.ActiveCol(), g.ActiveRow());
    if (g.ActiveRow() == oldRow) {
        const int newCol = std::min(oldCol + 1, g.MaxCols());
        g.SetActiveCell(newCol, oldRow);
        highlightRow(oldCol, oldRow, g.ActiveCol(), g.ActiveRow());
    }
}

void FrmQuarterlyReturn::highlightRow(int col, int row, int newCol, int newRow) {
    if (col == -1 || row == -1 || newCol == -1 || newRow == -1 || row == newRow) return;
    try {
        grid::Spread& g = fpSpread1;
        g.Sheet(g.ActiveSheet());
        const int lastCol = g.MaxCols();
        g.SetCellBorder(0, row, lastCol, row, kBorderAll, kLineColor, kBorderThin);
        if (row + 1 <= g.MaxRows())
            g.SetCellBorder(0, row + 1, lastCol, row + 1, kBorderTop, kLineColor, kBorderThin);
        g.SetCellBorder(0, newRow, lastCol, newRow, kBorderAll, kFrameColor, kBorderSolid);
        if (newRow + 1 <= g.MaxRows())
            g.SetCellBorder(0, newRow + 1, lastCol, newRow + 1, kBorderTop, kFrameColor,
                            kBorderSolid);
    } catch (const std::exception&) {
        // The frame is a help to the eye; a failure to draw it changes nothing.
    }
}

void FrmQuarterlyReturn::errorNodeClick(ui::Node& node) {
    const std::string& key = node.Key();
    if (key.size() < 9) return;
    const int sheet = std::stoi(key.substr(6, 3));
    fpSpread1.ActiveSheet(sheet);
    fpSpread1.Sheet(sheet);
    if (node.Children() > 0 || key.size() < 19) return;
    const int oldCol = fpSpread1.ActiveCol(), oldRow = fpSpread1.ActiveRow();
    fpSpread1.SetActiveCell(std::stoi(key.substr(9, 5)), std::stoi(key.substr(14, 5)));
    // The jump moves the active cell as a person's move does: the red frame
    // leaves the row it was on and goes with it.
    highlightRow(oldCol, oldRow, fpSpread1.ActiveCol(), fpSpread1.ActiveRow());
}

void FrmQuarterlyReturn::keysToErrorCell() {
    const ui::Node* node = TVErrors.SelectedItem();
    if (!node || node->Children() > 0 || node->Key().size() < 19) return;
    if (fpSpread1.focusable() && fpSpread1.reachable()) fpSpread1.SetFocus();
}

void FrmQuarterlyReturn::allowDeleteClick() {
    const bool ticked = ChkDeleteAllowed.Value() == ui::vbChecked;
    for (int sheet : {ret::sheet::Deductees, ret::sheet::Salaries}) {
        if (sheet > fpSpread1.SheetCount()) continue;
        fpSpread1.Sheet(sheet);
        if (ticked) {
            fpSpread1.MaxCols(fpSpread1.MaxCols() + 1);
            fpSpread1.InsertCols(1, 1);
            for (int r = firstTickRow(sheet); r <= fpSpread1.MaxRows(); ++r) {
                fpSpread1.BlockMode(false);
                fpSpread1.Col(1);
                fpSpread1.Row(r);
                fpSpread1.CellType(grid::CellTypeCheckBox);
                fpSpread1.TypeCheckText("Delete");
                fpSpread1.Lock(false);
            }
        } else {
            fpSpread1.DeleteCols(1, 1);
            fpSpread1.MaxCols(fpSpread1.MaxCols() - 1);
        }
    }
    CmdMarkNoPAN.Visible(ticked);
    CmdSave.Visible(ticked);
}

void FrmQuarterlyReturn::markNoPanClick() {
    // With the tick column in place every column sits one to the right.
    const std::pair<int, int> pans[] = {{ret::sheet::Deductees, ret::deductee::Pan + 1},
                                        {ret::sheet::Salaries, ret::salary::Pan + 1}};
    for (auto [sheet, panCol] : pans) {
        fpSpread1.Sheet(sheet);
        for (int r = firstTickRow(sheet); r <= fpSpread1.MaxRows(); ++r)
            if (!CheckWhetherValidPAN(fpSpread1.GetText(panCol, r))) fpSpread1.SetText(1, r, "1");
    }
}

}  // namespace tds
