// The income-tax settings window: load, the grid's keys and row marking, save.
#include "heads/frm_income_tax_settings.h"

#include <algorithm>

#include "core/context.h"
#include "core/value_helpers.h"
#include "heads/income_tax_settings_records.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

// The heads offered after those of the head tables, in this order.
const std::vector<frmIncomeTaxSettings::MatchingHead>& fixedMatchingHeads() {
    // Built on the first call and shared afterwards, hence the const reference. The 22 entries go
    // behind the table heads, so where a table head has the same code, showCaptions finds the
    // table head first.
    static const std::vector<frmIncomeTaxSettings::MatchingHead> heads = {
        {"Professional Tax Deduction", "T2-5-3"},
        {"Statutory Provident Fund", "T14-1-1"},
        {"Recognized Provident Fund", "T14-1-2"},
        {"Life Insurance Premium", "T14-1-21"},
        {"TDS", "T30"},
        {"Any Other Deduction 1 Eligible for Rebate", "T14-1-26"},
        {"Any Other Deduction 2 Eligible for Rebate", "T14-1-27"},
        {"Any Other Deduction 3 Eligible for Rebate", "T14-1-28"},
        {"Any Other Deduction 4 Eligible for Rebate", "T14-1-29"},
        {"Any Other Deduction 5 Eligible for Rebate", "T14-1-30"},
        {"Medical Reimbursement(Perks)", "T2-3-32"},
        {"Any Other Perks 1(Perks)", "T2-3-18"},
        {"Any Other Perks 2(Perks)", "T2-3-19"},
        {"Any Other Perks 3(Perks)", "T2-3-20"},
        {"Any Other Perks 4(Perks)", "T2-3-21"},
        {"Any Other Perks 5(Perks)", "T2-3-22"},
        {"LTA", "T2-3-30"},
        {"Rent Free Accomdation", "T2-3-1RFA"},
        {"Rent Free Accomdation(Recovered)", "T2-3-1RE"},
        {"HRA Exemption", "HRAExemption"},
        {"Leave Exemption", "LeaveExemption"},
        {"MotarCarPerks", "T2-3-3"},
    };
    return heads;
}

// The list has at least this many places; those not filled stay empty.
constexpr std::size_t kMatchingHeadPlaces = 115;

constexpr long kBlack = 0;
constexpr long kRed = ui::RGB(255, 0, 0);

// A check box cell is read as text: "1" is ticked, and anything else, including a cell never
// filled, counts as not ticked. fillGrid writes the same "1" and "0".
bool isTicked(const grid::Spread& g, int col, int row) {
    return g.GetText(col, row) == "1";
}

}  // namespace

// Places the controls and connects the events; the data is read only when onLoad runs.
frmIncomeTaxSettings::frmIncomeTaxSettings() : Form("frmIncomeTaxSettings") {
    Width(11520);
    Height(5715);
    // Lets the form see keys before the control that has the focus, so F8 works while the cursor
    // is in the grid.
    KeyPreview(true);
    fpGrid.Move(30, 360, 11415, 4815);
    cmdSave.Caption("Save");
    cmdSave.Move(9330, 5250, 1035, 375);
    cmdClose.Caption("Cancel");
    cmdClose.actsDuringRun(true);
    cmdClose.Move(10410, 5250, 1035, 375);
    cmdVerifyDatabase.Caption("VerifyDatabase");
    cmdVerifyDatabase.Move(135, 5310, 1365, 375);
    cmdVerifyDatabase.Visible(false);
    lblversion.Alignment(ui::vbRightJustify);
    lblversion.FontName("Verdana");
    lblversion.FontSize(6.75);
    lblversion.Move(6900, 30, 3555, 255);

    onLoad = [this] {
        Caption("Income Tax Settings");
        loadWindow();
    };
    onKeyDown = [this](int& keyCode, int) {
        // The hidden maintenance command.
        if (keyCode == ui::vbKeyF8) cmdVerifyDatabase.Visible(true);
    };
    cmdSave.onClick = [this] { save(); };
    cmdClose.onClick = [this] { Unload(); };
    // The message follows the call directly, so an error raised by the call skips it and success
    // is not reported.
    cmdVerifyDatabase.onClick = [] {
        stepBackTdsVersion();
        ui::MsgBox("Successfully done", ui::vbInformation + ui::vbOKOnly,
                   context().ApplicationTitle);
    };
    // The key code is passed by reference: gridKeyDown sets it to 0 for a key it has dealt with,
    // which keeps the grid from acting on it as well.
    fpGrid.onKeyDown = [this](int& keyCode, int shift) { gridKeyDown(keyCode, shift); };
    fpGrid.onLeaveCell = [this](int col, int row, int newCol, int newRow, bool&) {
        markRows(col, row, newCol, newRow);
    };
    // Closing the list moves the cursor on. gridKeyDown leaves Return alone on a combo cell, so
    // this is where the advance happens for that column.
    fpGrid.onComboCloseUp = [this](int, int, int) { cursorAdvance(); };
}

// The order matters: layoutGrid puts the captions of places_ into the combo column, fillGrid adds
// the rows with their stored codes, and showCaptions turns those codes into combo choices.
// showEveryColumn needs the column widths set by layoutGrid.
void frmIncomeTaxSettings::loadWindow() {
    buildMatchingHeads();
    layoutGrid();
    fillGrid();
    showEveryColumn();
    showCaptions();
    lblversion.Caption(std::string("Version : ") + TDS_VERSION);
}

// The window as designed (twips) is a little narrow for the grid's columns
// in the desktop's font: it widens by what they need, the buttons and the
// version keeping to its right edge.
void frmIncomeTaxSettings::showEveryColumn() {
    // These repeat the sizes given in the constructor, as do the Left values below, so change them
    // together. Working from fixed sizes and not from the current width keeps a second load from
    // widening the window again.
    constexpr double kWidth = 11520, kGridWidth = 11415, kScrollBarAndBorder = 390;
    const grid::Spread& g = fpGrid;
    double needed = ui::captionWidth(g.GetText(0, 0)) + 120 + kScrollBarAndBorder;
    for (int col = 1; col <= g.MaxCols(); ++col) needed += g.ColWidth(col);
    // If the columns need 12000, the window, the grid and the left edges of the buttons and
    // version all shift by 585, so Save moves from 9330 to 9915. If they need 11415 or less,
    // nothing moves.
    const double grow = std::max(0.0, needed - kGridWidth);
    Width(kWidth + grow);
    fpGrid.Width(kGridWidth + grow);
    cmdSave.Left(9330 + grow);
    cmdClose.Left(10410 + grow);
    lblversion.Left(6900 + grow);
}

// A position in places_ is also the index in the combo list, which showCaptions and chosenCode
// rely on; reordering one without the other would pair captions with the wrong codes.
void frmIncomeTaxSettings::buildMatchingHeads() {
    places_.clear();
    places_.push_back({"None", "0"});
    for (const HeadTableHead& head : readHeadTableHeads())
        places_.push_back({head.caption, head.code});
    const auto& fixed = fixedMatchingHeads();
    places_.insert(places_.end(), fixed.begin(), fixed.end());
    // Only pads, never cuts. With 60 table heads there are 1 + 60 + 22 = 83 places, so 32 empty
    // ones are added; with 100 the list keeps all 123.
    if (places_.size() < kMatchingHeadPlaces) places_.resize(kMatchingHeadPlaces);
}

void frmIncomeTaxSettings::layoutGrid() {
    grid::Spread& g = fpGrid;
    // Drops the rows of an earlier load; fillGrid then adds them again one at a time.
    g.MaxRows(0);
    g.MaxCols(9);
    g.RowHeight(0, 500);
    const char* headers[] = {"Srlno",
                             "FTBL",
                             "Head",
                             "TTBL",
                             "Matching Head",
                             "Consider Actual",
                             "Maximum Exemption",
                             "Monthly Exemption",
                             "Repeat Last Month Amount",
                             "On Spot Deduction"};
    // Ten captions for nine columns, because column 0 is the row header.
    for (int c = 0; c <= 9; ++c) g.SetText(c, 0, headers[c]);
    g.ColWidth(colHead, 2500);
    g.ColWidth(colMatchingHead, 2900);
    g.ColWidth(colRepeatLastMonth, 900);
    g.ColWidth(colOnSpot, 1300);
    // Both columns are hidden but still in use: save reads the pay head of each row from the
    // first, and showCaptions reads the stored code from the second.
    g.ColHidden(colEarningHead, true);
    g.ColHidden(colStoredCode, true);

    // The kinds of the columns, for every row.
    std::vector<std::string> captions;
    for (const auto& p : places_) captions.push_back(p.caption);
    // Selects a whole column, -1 standing for all rows, and sets its cell type. The selection
    // stays in force afterwards, so the comboItems and TypeCheckText calls must directly follow
    // the column they belong to.
    auto column = [&](int col, int type) {
        g.BlockMode(true);
        g.Col(col);
        g.Col2(col);
        g.Row(-1);
        g.Row2(-1);
        g.CellType(type);
    };
    column(colMatchingHead, grid::CellTypeComboBox);
    g.comboItems(captions);
    column(colConsiderActual, grid::CellTypeCheckBox);
    g.TypeCheckText("Actual");
    column(colMaximumExemption, grid::CellTypeNumber);
    column(colMonthlyExemption, grid::CellTypeNumber);
    column(colRepeatLastMonth, grid::CellTypeCheckBox);
    g.TypeCheckText("Repeat");
    column(colOnSpot, grid::CellTypeCheckBox);
    g.TypeCheckText("On Spot TDS");
    // Widens the block to the three columns from the pay head to the stored code, with the rows
    // still at -1 from the last column call. The lock takes effect through Protect below.
    g.Col(colEarningHead);
    g.Col2(colStoredCode);
    g.Lock(true);
    g.BlockMode(false);
    g.Protect(true);
}

void frmIncomeTaxSettings::fillGrid() {
    grid::Spread& g = fpGrid;
    int row = 0;
    for (const HeadSettings& head : readHeadSettings()) {
        ++row;
        g.MaxRows(row);
        g.SetText(0, row, std::to_string(row));
        g.SetText(colEarningHead, row, head.EarningHead);
        g.SetText(colHead, row, head.EarningAlias);
        g.SetText(colConsiderActual, row, "0");
        // A head without stored settings still gets a row, so that it can be mapped here; its
        // code, caps and other ticks stay blank.
        if (!head.stored) continue;
        auto tick = [](bool on) { return on ? "1" : "0"; };
        g.SetText(colStoredCode, row, head.TDSCode);
        g.SetText(colConsiderActual, row, tick(head.IsSingleUpdate));
        g.SetValue(colMaximumExemption, row, head.MaximumExemption);
        g.SetValue(colMonthlyExemption, row, head.MonthlyExemption);
        g.SetText(colRepeatLastMonth, row, tick(head.RepeatLastMonth));
        g.SetText(colOnSpot, row, tick(head.IsOnSpotDed));
    }
}

void frmIncomeTaxSettings::showCaptions() {
    grid::Spread& g = fpGrid;
    for (int row = 1; row <= g.MaxRows(); ++row) {
        std::string code = g.GetText(colStoredCode, row);
        // Has to come before the search: the padding places have an empty code, so an empty stored
        // code would match the first of them.
        if (code.empty()) continue;
        for (std::size_t i = 0; i < places_.size(); ++i) {
            // The first place with the code wins, and a code found in no place leaves the combo
            // cell as it is.
            if (places_[i].code == code) {
                g.ComboIndex(colMatchingHead, row, static_cast<int>(i));
                break;
            }
        }
    }
}

// The list index is tried first because two places may share a caption but differ in code, which
// the text alone cannot settle. It counts only if its caption is the text in the cell; otherwise
// the first place with that caption decides.
std::string frmIncomeTaxSettings::chosenCode(int row) const {
    std::string caption = fpGrid.GetText(colMatchingHead, row);
    int chosen = fpGrid.ComboIndex(colMatchingHead, row);
    if (chosen >= 0 && chosen < static_cast<int>(places_.size()) &&
        places_[static_cast<std::size_t>(chosen)].caption == caption)
        return places_[static_cast<std::size_t>(chosen)].code;
    // An empty cell gives an empty code, which differs from choosing "None", whose code is "0".
    if (caption.empty()) return "";
    for (const auto& p : places_) {
        if (p.caption == caption) return p.code;
    }
    return "";
}

// Works in two passes, so a bad cap in the last row is found before any row is written. On a bad
// cap or a failed save the window stays open with the entries as typed.
void frmIncomeTaxSettings::save() {
    grid::Spread& g = fpGrid;
    const int lastRow = g.MaxRows();

    // Every cap must be a number (or empty) before anything is written.
    std::vector<std::pair<vb::Variant, vb::Variant>> caps;  // maximum, monthly
    for (int row = 1; row <= lastRow; ++row) {
        vb::Variant read[2];
        const int columns[2] = {colMaximumExemption, colMonthlyExemption};
        for (int k = 0; k < 2; ++k) {
            std::string text = vb::Trim(g.GetText(columns[k], row));
            double number = 0;
            if (text.empty()) {
                // An empty cap becomes Null, so it stays distinct from a typed 0.
                read[k] = vb::null;
            } else if (vb::TryParseNumberStrict(text, number)) {
                read[k] = number;
            } else {
                // Puts the cursor on the rejected cell, so the person returns to it after closing
                // the message.
                g.SetActiveCell(columns[k], row);
                ui::MsgBox("The " + g.GetText(columns[k], 0) + " of row " + std::to_string(row) +
                               " (" + g.GetText(colHead, row) + ") is not a number: \"" + text +
                               "\". Nothing has been saved.",
                           ui::vbExclamation + ui::vbOKOnly, context().ApplicationTitle);
                return;
            }
        }
        caps.emplace_back(read[0], read[1]);
    }

    std::vector<SettingsRow> rows;
    for (int row = 1; row <= lastRow; ++row) {
        SettingsRow r;
        r.EarningHead = g.GetText(colEarningHead, row);
        r.TDSCode = chosenCode(row);
        r.IsSingleUpdate = isTicked(g, colConsiderActual, row);
        // Grid rows count from 1 and caps from 0, so row 3 reads caps[2]. In each pair the maximum
        // comes first and the monthly cap second.
        r.MonthlyExemption = caps[static_cast<std::size_t>(row - 1)].second;
        r.MaximumExemption = caps[static_cast<std::size_t>(row - 1)].first;
        r.RepeatLastMonth = isTicked(g, colRepeatLastMonth, row);
        r.IsOnSpotDed = isTicked(g, colOnSpot, row);
        rows.push_back(std::move(r));
    }
    try {
        saveIncomeTaxSettings(rows);
    } catch (const vb::VbError& e) {
        ui::MsgBox("The settings could not be saved: " + e.description() +
                       "\nThe earlier settings are kept.",
                   ui::vbCritical + ui::vbOKOnly, context().ApplicationTitle);
        return;
    }
    // Reached only after a successful save, so settings that were not stored are not published. It
    // stands outside the try block, so an error here is not reported as a failed save.
    publishIncomeTaxSettings();
    Unload();
}

// Takes the row before the column, while grid::Block takes the column first; swapping them would
// compile and clear another cell.
void frmIncomeTaxSettings::DeleteCell(int sheet, int row, int column) {
    grid::Spread& g = fpGrid;
    g.Sheet(sheet);
    g.Row(row);
    g.Col(column);
    // A person's clear: check boxes, locked cells and the cell being edited keep theirs.
    g.clearCells({grid::Block{column, row, column, row}});
}

void frmIncomeTaxSettings::gridKeyDown(int& keyCode, int shift) {
    grid::Spread& g = fpGrid;
    // The modifiers must be exactly Ctrl; with Shift or Alt held as well, the key goes on to the
    // grid.
    if (keyCode == 'V' && shift == ui::vbCtrlMask) {
        paste();
        keyCode = 0;
    } else if (keyCode == ui::vbKeyDelete) {
        clear(keyCode);
    } else if (keyCode == ui::vbKeyF2) {
        // Lock() answers for the cell set by Row and Col, so the active cell must be selected
        // before asking.
        g.Row(g.ActiveRow());
        g.Col(g.ActiveCol());
        if (!g.Lock() && !g.EditMode()) {
            g.EditMode(true);
            keyCode = 0;
        }
    } else if (keyCode == ui::vbKeyReturn) {
        // While a cell is being edited, or on a combo cell, Return belongs to the grid, which
        // needs it to finish the entry or the choice.
        if (g.cellType(g.ActiveCol(), g.ActiveRow()) == grid::CellTypeComboBox || g.EditMode())
            return;
        cursorAdvance();
        keyCode = 0;
    }
}

// A single value fills every cell of the selected blocks a person may
// change, rows spread from the first block's first cell; the grid's rule
// for a person's paste does both.
void frmIncomeTaxSettings::paste() {
    grid::Spread& g = fpGrid;
    // Painting is held back until the whole paste is done, so the grid does not redraw cell by
    // cell.
    g.ReDraw(false);
    g.ClipboardPaste();
    g.ReDraw(true);
}

void frmIncomeTaxSettings::clear(int& keyCode) {
    grid::Spread& g = fpGrid;
    if (g.SelectionCount() == 0) {
        DeleteCell(g.Sheet(), g.ActiveRow(), g.ActiveCol());
        return;  // the key goes on to the grid
    }
    g.ReDraw(false);
    g.clearCells(g.inputBlocks());
    g.ReDraw(true);
    keyCode = 0;
}

// Moves down one row, or one column to the right when already on the last row. With 10 rows, row 4
// leads to row 5; on row 10 the minimum of 11 and 10 is 10, the row has not changed, and the
// column advances, stopping at the last one.
void frmIncomeTaxSettings::cursorAdvance() {
    grid::Spread& g = fpGrid;
    int col = g.ActiveCol(), row = g.ActiveRow();
    g.SetActiveCell(col, static_cast<int>(GetMinValue({row + 1, g.MaxRows()})));
    markRows(col, row, g.ActiveCol(), g.ActiveRow());
    if (g.ActiveRow() == row) {
        g.SetActiveCell(static_cast<int>(GetMinValue({col + 1, g.MaxCols()})), row);
        markRows(col, row, g.ActiveCol(), g.ActiveRow());
    }
}

// Draws the red frame around the current row and returns the old row to black. It does nothing
// when a position is -1 or the row stays the same.
void frmIncomeTaxSettings::markRows(int oldCol, int oldRow, int newCol, int newRow) {
    if (oldCol == -1 || oldRow == -1 || newCol == -1 || newRow == -1 || oldRow == newRow) return;
    grid::Spread& g = fpGrid;
    const int last = g.MaxCols();
    // Each step on its own: one that fails leaves the others to do.
    auto step = [](const auto& fn) {
        try {
            fn();
        } catch (const std::exception&) {
        }
    };
    step([&] {
        g.SetCellBorder(0, oldRow, last, oldRow, grid::BorderOutline, kBlack,
                        grid::BorderStyleFineSolid);
    });
    // The top edge of the row below lies along the old row's bottom edge, so it must be reset too.
    step([&] {
        g.SetCellBorder(0, oldRow + 1, last, oldRow + 1, grid::BorderTop, kBlack,
                        grid::BorderStyleFineSolid);
    });
    // Red must come after black, since neighbouring rows share an edge. Going from row 4 to 5, the
    // step above has just drawn row 5's top in black, and this one paints over it.
    step([&] {
        g.SetCellBorder(0, newRow, last, newRow, grid::BorderOutline, kRed, grid::BorderStyleSolid);
    });
    step([&] {
        g.SetCellBorder(0, newRow + 1, last, newRow + 1, grid::BorderTop, kRed,
                        grid::BorderStyleSolid);
    });
}

}  // namespace tds
