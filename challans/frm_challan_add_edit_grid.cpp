// The challan entry window's distribution: the grid of employees, months and
// pay runs with the tax still to deposit, Distribute, the split of an amount
// into income tax, surcharge and cess, the user's edits, the totals, the
// three filters and the export to a workbook.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "challans/frm_challan_add_edit.h"
#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "platform/os/process.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "selection/list_utilities.h"

namespace tds {
namespace {

// Entry k is the heading of column k + 1, because grid columns count from 1. The order must follow
// DistributionColumn, and so must kWidths.
const char* const kHeadings[DistributionColumns] = {"Emp Id",
                                                    "Name",
                                                    "Month",
                                                    "Month",
                                                    "Payment Type",
                                                    "Payment Type Code",
                                                    "TDS Deducted",
                                                    "Already Deposited",
                                                    "Balance TDS to be deposited",
                                                    "TDS Depositing",
                                                    "Income Tax",
                                                    "Surcharge",
                                                    "Edu. Cess",
                                                    "Surcharge Applicable"};
// Widths (twips) wide enough for a name and for an amount of nine digits.
const double kWidths[DistributionColumns] = {800,  2200, 600,  1000, 1600, 600,  1100,
                                             1100, 1100, 1100, 1100, 1000, 1000, 0};
// These run April to March, not January to December. FillDistributionGrid passes box k on as
// filter.months[k], so the position of a caption decides which month its box filters.
const char* const kMonthCaptions[12] = {"&April",    "&May",       "&June",    "&July",
                                        "&August",   "&September", "&October", "&November",
                                        "&December", "&January",   "February", "March"};

constexpr long kReadOnlyBack = ui::RGB(212, 208, 200);  // grey of the cells nobody types in
constexpr long kSplitBack = ui::RGB(255, 255, 225);     // light background of the split

// Sets a property (`set`) of every row of columns `col` to `col2`, rows
// added later too.
template <class Set>
void wholeColumns(grid::Spread& grid, int col, int col2, Set set) {
    grid.Col(col);
    grid.Col2(col2);
    // Row -1 stands for all rows, which is why rows appended later take the setting too.
    grid.Row(-1);
    grid.BlockMode(true);
    set();
    // Block mode must end here, or the next property set on a single cell would be applied to a
    // whole block.
    grid.BlockMode(false);
}

// The amount columns (deducted to cess) to the right.
void alignAmountsRight(grid::Spread& grid) {
    wholeColumns(grid, ColDeducted, ColCess, [&] { grid.TypeHAlign(grid::TypeHAlignRight); });
}

// The amounts a person types (depositing, income tax, surcharge, cess) are
// number cells: a word or a date is refused as typed or pasted, as any
// number cell refuses it.
void amountsTyped(grid::Spread& grid) {
    // The range covers exactly four neighbouring columns, so it relies on ColDepositing to ColCess
    // staying adjacent in the enum.
    wholeColumns(grid, ColDepositing, ColCess, [&] { grid.CellType(grid::CellTypeNumber); });
}

// Sets the background of one cell of a grid.
void paint(grid::Spread& grid, int col, int row, long color) {
    grid.Col(col);
    grid.Row(row);
    grid.BlockMode(false);
    grid.BackColor(color);
}

}  // namespace

// Sets the fixed captions and connects the handlers. It loads no rows: those come from
// FillDistributionGrid, which the filter handlers run again after each accepted choice.
void frmChallanAddEdit::wireDistribution() {
    FrameTotal.Caption("");
    lblDistribution.Caption("Enter your challan amount here :");
    TxtDistributionAmount.Alignment(ui::vbRightJustify);
    CmdRedistribute.Caption("Distribute");
    CmdEmployeeFilter.Caption("&Employee Filter");
    CmdMonthFilter.Caption("&Month Filter");
    CmdPaymentsFilter.Caption("&Payments Filter");
    CmdExportToExcel.Caption("Export To Excel");
    FrameMonthFilter.Caption("Month Filter");
    for (int k = 0; k < 12; ++k) ChkMonths[k].Caption(kMonthCaptions[k]);
    lblSelectAll.Caption("&Select All");
    lblDeselectAll.Caption("&Deselect All");
    CmdMonthOk.Caption("&Ok");
    FramePaymentFilter.Caption("Payment Filter");
    LstPaymentFilter.Checkboxes(true);
    LstPaymentFilter.addColumn("", "Payment Type");
    CmdPaymentOk.Caption("&Ok");
    FrameMonthFilter.Visible(false);
    FramePaymentFilter.Visible(false);
    // The totals row is the distribution grid's continuation: no headings of
    // its own, each total under its column however the grid above is sized
    // or scrolled.
    fpSpread2.DisplayColHeaders(false);
    fpSpread2.alignUnder(&fpSpread1);
    // The totals are the grid's sums, to read: Tab passes them by.
    fpSpread2.TabStop(false);

    CmdRedistribute.onClick = [this] { distributeClick(); };
    fpSpread1.onChange = [this](int col, int row) { cellChanged(col, row); };
    // Enter takes what was typed and moves down a row, as in a spreadsheet.
    fpSpread1.onKeyDown = [this](int& keyCode, int) {
        // While a cell is being edited, Enter is left to the grid, which takes the typed text.
        // Only outside editing does it move the active cell, stopping at the last row.
        if (keyCode != ui::vbKeyReturn || fpSpread1.EditMode()) return;
        fpSpread1.SetActiveCell(fpSpread1.ActiveCol(),
                                std::min(fpSpread1.ActiveRow() + 1, fpSpread1.MaxRows()));
        keyCode = 0;
    };
    CmdEmployeeFilter.onClick = [this] { employeeFilter(); };
    CmdMonthFilter.onClick = [this] {
        // The working area stays disabled while the filter frame is open, so the grid cannot be
        // edited under it. monthFilterOk enables it again; the payment filter works the same way.
        FrameTotal.Enabled(false);
        FrameMonthFilter.Visible(true);
    };
    lblSelectAll.onClick = [this] {
        // Ticking boxes does not touch the grid. The new months count only when CmdMonthOk refills
        // it.
        for (auto& box : ChkMonths) box.Value(ui::vbChecked);
    };
    lblDeselectAll.onClick = [this] {
        for (auto& box : ChkMonths) box.Value(ui::vbUnchecked);
    };
    CmdMonthOk.onClick = [this] { monthFilterOk(); };
    CmdPaymentsFilter.onClick = [this] {
        FrameTotal.Enabled(false);
        FramePaymentFilter.Visible(true);
    };
    CmdPaymentOk.onClick = [this] { paymentFilterOk(); };
    CmdExportToExcel.onClick = [this] { exportToExcel(); };
}

double frmChallanAddEdit::cellAmount(int col, int row) const {
    return readTypedAmount(fpSpread1.GetText(col, row));
}

// Amounts are kept in the cells as text, and cellAmount reads them back. exportToExcel depends on
// this when it swaps the texts for numbers and back.
void frmChallanAddEdit::setCell(int col, int row, double value) {
    fpSpread1.SetText(col, row, vb::NumberText(value));
}

// Adds the grid's own rows and not the totals row, so the result is right even before
// RecalculateTotals has run. An empty grid gives 0.
double frmChallanAddEdit::distributedTotal() const {
    double total = 0;
    for (int row = 1; row <= fpSpread1.MaxRows(); ++row) total += cellAmount(ColDepositing, row);
    return total;
}

void frmChallanAddEdit::appendDistributionRow(const DistributionLine& line) {
    const int row = fpSpread1.MaxRows() + 1;
    // The row must exist before its cells can be filled, so the row count is raised first.
    fpSpread1.MaxRows(row);
    fpSpread1.SetText(ColEmpId, row, line.empId);
    fpSpread1.SetText(ColName, row, line.name);
    fpSpread1.SetText(ColMonthNo, row, std::to_string(line.monthNo));
    fpSpread1.SetText(ColMonthName, row, line.monthName);
    fpSpread1.SetText(ColPayType, row, line.payTypeName);
    fpSpread1.SetText(ColPayTypeKey, row, line.payTypeKey);
    setCell(ColDeducted, row, line.deducted);
    setCell(ColDeposited, row, line.deposited);
    setCell(ColBalance, row, line.balance);
    // For a new challan the four typed columns stay empty, which cellAmount reads as 0, until the
    // user types or presses Distribute.
    if (prpADM == "M") {
        setCell(ColDepositing, row, line.amount);
        setCell(ColIncomeTax, row, line.incomeTax);
        setCell(ColSurcharge, row, line.surcharge);
        setCell(ColCess, row, line.ecess);
    }
    // The hidden flag is stored as "1" or "0", and both DistributeIntoITSurEdu and cellChanged
    // test it for the value 1.
    fpSpread1.SetText(ColSurchargeApplicable, row, line.surchargeApplicable ? "1" : "0");
}

// Rebuilds the grid from the stored data under the current filters. Amounts typed but not yet
// saved are lost, since all rows are dropped and read again.
void frmChallanAddEdit::FillDistributionGrid() {
    ui::userInterface().setMousePointer(ui::vbHourglass);
    fpSpread1.ReDraw(false);
    // With events off, filling the cells does not call cellChanged for each write, which would
    // split and total half-filled rows.
    fpSpread1.EventEnabled(false);
    fpSpread1.MaxRows(0);
    fpSpread1.MaxCols(DistributionColumns);
    for (int col = 1; col <= DistributionColumns; ++col) {
        // Row 0 is the heading row; the distribution lines start at row 1.
        fpSpread1.SetText(col, 0, kHeadings[col - 1]);
        fpSpread1.ColWidth(col, kWidths[col - 1]);
    }
    fpSpread1.ColWidth(ColSurchargeApplicable, 0);
    fpSpread1.ColHidden(ColSurchargeApplicable, true);
    amountsTyped(fpSpread1);
    alignAmountsRight(fpSpread1);

    DistributionFilter filter;
    for (int k = 0; k < 12; ++k)
        filter.months[static_cast<std::size_t>(k)] = ChkMonths[k].Value() == ui::vbChecked;
    filter.selectedPayCodes = SelectedPayCodes;
    filter.employeeCondition = EmployeeCondition;
    const auto lines = ReadDistribution(
        filter, prpADM == "M", prpDepositID, [this](const std::string& key) -> std::string {
            // Turns a payment type's key into its name. A key that is not in PayTypes, or an item
            // of another class, gives an empty name instead of an error.
            if (!PayTypes.Contains(key)) return {};
            auto item = std::dynamic_pointer_cast<ClsColValue>(PayTypes.Item(key).toObject());
            return item ? item->value() : std::string();
        });
    for (const auto& line : lines) appendDistributionRow(line);

    if (fpSpread1.MaxRows() > 0) {
        for (int row = 1; row <= fpSpread1.MaxRows(); ++row) {
            // Columns 1 to 9 describe the line and are locked and greyed. ColDepositing keeps its
            // own background, and the three split columns are only tinted, so all four can still
            // be typed in.
            for (int col = 1; col <= ColBalance; ++col) {
                fpSpread1.Col(col);
                fpSpread1.Row(row);
                fpSpread1.Lock(true);
                fpSpread1.BackColor(kReadOnlyBack);
            }
            for (int col = ColIncomeTax; col <= ColCess; ++col)
                paint(fpSpread1, col, row, kSplitBack);
        }
        // Lock only marks cells; the marks take effect once the sheet is protected.
        fpSpread1.Protect(true);
    }
    // The month's number and the payment type's code are for the program:
    // hidden whether anything is left to deposit or not.
    fpSpread1.ColHidden(ColMonthNo, true);
    fpSpread1.ColHidden(ColPayTypeKey, true);
    // This has to follow the width and hidden settings above, because the totals row copies both
    // from this grid.
    SetTotalsGrid();
    fpSpread1.ReDraw(true);
    fpSpread1.EventEnabled(true);
    // For a new challan this also writes the fresh sums into the three tax boxes, replacing what
    // was typed there. In modify mode the boxes keep the challan's values.
    RecalculateTotals(false);
    ui::userInterface().setMousePointer(ui::vbDefault);
}

void frmChallanAddEdit::SetTotalsGrid() {
    fpSpread2.MaxCols(fpSpread1.MaxCols());
    fpSpread2.MaxRows(1);
    // This method runs on every refill, so the earlier span is removed before it is made again.
    // The span covers columns 1 to 5, the text columns up to the payment type.
    fpSpread2.RemoveCellSpan(1, 1);
    fpSpread2.AddCellSpan(1, 1, 5, 1);
    fpSpread2.SetText(1, 1, "Total");
    // No key or paste of a person changes a total.
    fpSpread2.BlockMode(true);
    fpSpread2.Col(-1);
    fpSpread2.Row(-1);
    fpSpread2.Lock(true);
    fpSpread2.BlockMode(false);
    fpSpread2.Protect(true);
    for (int col = 1; col <= fpSpread1.MaxCols(); ++col) {
        fpSpread2.ColWidth(col, fpSpread1.ColWidth(col));
        fpSpread2.ColHidden(col, fpSpread1.ColHidden(col));
    }
    alignAmountsRight(fpSpread2);
}

// Sums the amount columns and shows the totals. The tax boxes are filled only for a new challan
// and only if BDontPut is false.
double frmChallanAddEdit::RecalculateTotals(bool BDontPut) {
    // Indexed directly by column number, so element 0 is unused.
    double sums[DistributionColumns + 1] = {};
    for (int row = 1; row <= fpSpread1.MaxRows(); ++row)
        for (int col = ColDeducted; col <= ColCess; ++col) sums[col] += cellAmount(col, row);
    // Only the three split sums are rounded to whole rupees. The deducted, deposited, balance and
    // depositing totals are shown as summed.
    for (int col = ColIncomeTax; col <= ColCess; ++col)
        sums[col] = RoundOff(vb::Variant(sums[col]), 0);
    for (int col = ColDeducted; col <= ColDepositing; ++col)
        fpSpread2.SetText(col, 1, vb::NumberText(sums[col]));
    if (prpADM != "M" && !BDontPut) {
        txtIncomeTax.Text(vb::NumberText(sums[ColIncomeTax]));
        txtEducationCess.Text(vb::NumberText(sums[ColCess]));
        txtSurcharge.Text(vb::NumberText(sums[ColSurcharge]));
    }
    // The result is read from the boxes and not from the sums, so in modify mode, or with BDontPut
    // set, it reflects what the boxes held already.
    return readTypedAmount(txtIncomeTax.Text()) + readTypedAmount(txtEducationCess.Text()) +
           readTypedAmount(txtSurcharge.Text());
}

// Splits the row's depositing amount, taken as including 3% cess on top of tax and, where the flag
// is 1, 10% surcharge. For 1133, 100 * 1133 / 103 = 1100 leaves cess 33, then 100 * 1100 / 110 =
// 1000 leaves surcharge 100 and income tax 1000. Without surcharge the income tax is 1100.
void frmChallanAddEdit::DistributeIntoITSurEdu(int RowN) {
    const double x = cellAmount(ColDepositing, RowN);
    const double cess = x - RoundOff(vb::Variant(100 * x / 103), 0);
    double surcharge = 0;
    if (vb::Val(fpSpread1.GetText(ColSurchargeApplicable, RowN)) == 1)
        surcharge = (x - cess) - RoundOff(vb::Variant(100 * (x - cess) / 110), 0);
    // Income tax is whatever the other two leave, so the three parts add up to the depositing
    // amount however the rounding fell.
    setCell(ColIncomeTax, RowN, x - cess - surcharge);
    setCell(ColSurcharge, RowN, surcharge);
    setCell(ColCess, RowN, cess);
}

// Spreads the entered amount from the top row down, each row taking up to its balance. With 5000
// and balances of 3000 and 4000, the rows get 3000 and 2000. Depositing amounts already in the
// grid are overwritten.
void frmChallanAddEdit::distributeClick() {
    double remaining = readTypedAmount(TxtDistributionAmount.Text());
    // The earlier event state is remembered and put back after the loop. Without this each setCell
    // could start cellChanged for a row still being worked on.
    const bool events = fpSpread1.EventEnabled();
    fpSpread1.EventEnabled(false);
    for (int row = 1; row <= fpSpread1.MaxRows(); ++row) {
        const double deducted = std::max(0.0, cellAmount(ColDeducted, row));
        const double amount = std::min(remaining, deducted - cellAmount(ColDeposited, row));
        setCell(ColDepositing, row, amount);
        DistributeIntoITSurEdu(row);
        remaining -= amount;
    }
    fpSpread1.EventEnabled(events);
    RecalculateTotals(false);
    // What no balance could take is said, so the person does not take it as deposited.
    if (remaining > 0.005)
        ui::MsgBox("Rs. " + vb::NumberText(remaining) +
                       " of the amount could not be distributed: the balances to be deposited "
                       "are smaller.",
                   ui::vbInformation, context().ApplicationTitle);
}

// Keeps a row's split consistent with its depositing amount after an edit: one part is adjusted to
// the part typed, then the totals are renewed.
void frmChallanAddEdit::cellChanged(int col, int row) {
    if (row < 1) return;
    // The writes below change cells of the same grid and would otherwise call this handler again.
    fpSpread1.EventEnabled(false);
    const double depositing = cellAmount(ColDepositing, row);
    const bool surchargeApplies = vb::Val(fpSpread1.GetText(ColSurchargeApplicable, row)) == 1;
    if (col == ColDepositing) {
        fpSpread1.Col(col);
        fpSpread1.Row(row);
        // Typing a new amount clears a red mark on the cell. Col and Row must be set first,
        // because BackColor acts on the addressed cell.
        if (fpSpread1.BackColor() == ui::vbRed) fpSpread1.BackColor(ui::vbWhite);
        DistributeIntoITSurEdu(row);
    } else if (col == ColIncomeTax) {
        // The typed income tax stands and another part takes up the difference: surcharge where it
        // applies, otherwise cess. With 1133 depositing and cess 33, typing 1050 makes the
        // surcharge 50.
        const double it = cellAmount(ColIncomeTax, row);
        if (surchargeApplies)
            setCell(ColSurcharge, row, std::max(0.0, depositing - it - cellAmount(ColCess, row)));
        else
            setCell(ColCess, row, std::max(0.0, depositing - it - cellAmount(ColSurcharge, row)));
    } else if (col == ColSurcharge || col == ColCess) {
        // An edited surcharge or cess is balanced by income tax. With 1133 depositing and cess 33,
        // a surcharge of 90 leaves 1010.
        setCell(
            ColIncomeTax, row,
            std::max(0.0, depositing - cellAmount(ColSurcharge, row) - cellAmount(ColCess, row)));
    }
    // A part typed too large cannot be balanced, as the other stops at 0. With 1133 depositing and
    // cess 33, an income tax of 1200 sets surcharge to 0 and the sum to 1233, so the typed value
    // is dropped and the standard split returns.
    if (col != ColDepositing && depositing < cellAmount(ColIncomeTax, row) +
                                                 cellAmount(ColSurcharge, row) +
                                                 cellAmount(ColCess, row))
        DistributeIntoITSurEdu(row);
    fpSpread1.EventEnabled(true);
    RecalculateTotals(false);
}

// ------------------------------------------------------------------ filters

void frmChallanAddEdit::monthFilterOk() {
    FrameTotal.Enabled(true);
    FrameMonthFilter.Visible(false);
    // Lets the closing of the frame be drawn before the refill keeps the window busy.
    ui::DoEvents();
    FillDistributionGrid();
}

void frmChallanAddEdit::paymentFilterOk() {
    std::string codes;
    for (int i = 1; i <= LstPaymentFilter.count(); ++i) {
        auto& item = LstPaymentFilter.item(i);
        if (!item.Checked()) continue;
        if (!codes.empty()) codes += ",";
        // The code starts at the tenth character of the item's key; the first nine are a prefix.
        // The quoted codes are joined with commas into one list.
        codes += sqlQuoted(vb::Mid(item.Key(), 10));
    }
    // With nothing ticked, the earlier selection and grid stay as they are and the frame stays
    // open for another try.
    if (codes.empty()) {
        ui::MsgBox("Atleast one payment type must be selected.", ui::vbCritical,
                   context().ApplicationTitle);
        // Setting the focus can raise an error when the list cannot take it. That must not stop
        // the handler, so it is ignored.
        try {
            LstPaymentFilter.SetFocus();
        } catch (const vb::VbError&) {
        }
        return;
    }
    SelectedPayCodes = codes;
    FrameTotal.Enabled(true);
    FramePaymentFilter.Visible(false);
    ui::DoEvents();
    FillDistributionGrid();
}

// Asks for constraints first, then for employees within them. Cancelling either window leaves
// EmployeeCondition and the grid unchanged.
void frmChallanAddEdit::employeeFilter() {
    FrmSelectConstraints constraints;
    constraints.ShowModal();
    if (constraints.Cancelled) return;
    FrmSelectEmployees employees;
    employees.Branches = constraints.Branches;
    employees.Departments = constraints.Departments;
    employees.Grades = constraints.Grades;
    employees.Designations = constraints.Designations;
    // The employee list covers the whole year and AllPayCodes, so it is not narrowed by the month
    // and payment filters set in this window.
    employees.FromMonths = true;
    employees.FromMonth = firstMonthOfYear(context().AssessmentYear);
    employees.ToMonth = lastMonthOfYear(context().AssessmentYear);
    employees.AOPId = AllPayCodes;
    employees.ShowModal();
    if (employees.Cancelled) {
        if (employees.Loaded()) employees.Unload();
        return;
    }
    EmployeeCondition = EmployeeConditionFromSelection(employees.Employees);
    ui::DoEvents();
    FillDistributionGrid();
    if (employees.Loaded()) employees.Unload();
}

// ------------------------------------------------------------------ export

void frmChallanAddEdit::PrepareChallanGridForExport() {
    const int lastCol = fpSpread1.DataColCnt();
    // Makes room first, so that inserting a row at the top does not push the last lines out of the
    // grid.
    fpSpread1.MaxRows(fpSpread1.MaxRows() + 2);
    fpSpread1.InsertRows(1, 1);
    fpSpread1.RowHeight(1, fpSpread1.RowHeight(0));
    for (int col = 1; col <= std::max(lastCol, static_cast<int>(DistributionColumns)); ++col) {
        paint(fpSpread1, col, 1, ui::vbWhite);
        // The headings are copied into an ordinary first row so that they go into the workbook as
        // cells.
        fpSpread1.SetText(col, 1, fpSpread1.GetText(col, 0));
    }
}

// Exports the live grid, altering it for the time of the export. restore runs on success and on
// failure, and must undo each change made here.
void frmChallanAddEdit::exportToExcel() {
    ui::userInterface().setMousePointer(ui::vbHourglass);
    // Tells restore whether the heading row was added. Without it, a failure before that point
    // would delete the first real line.
    bool prepared = false;
    // The amount cells hold text; the workbook gets them as numbers, so that
    // its columns can be totalled, and the grid gets its texts back.
    struct Typed {
        int col, row;
        std::string text;
    };
    std::vector<Typed> amountTexts;
    auto amountsAsNumbers = [&] {
        // Row 1 holds the copied headings at this stage, so the amounts begin at row 2.
        for (int row = 2; row <= fpSpread1.MaxRows(); ++row)
            for (int col = ColDeducted; col <= ColCess; ++col) {
                std::string text = fpSpread1.GetText(col, row);
                double number = 0;
                // Text that is not strictly a number stays as it is and is not recorded, so
                // restore leaves that cell alone.
                if (!vb::TryParseNumberStrict(text, number)) continue;
                fpSpread1.SetValue(col, row, vb::Variant(number));
                // The row is stored as it will be after restore deletes the heading row: an amount
                // now in row 2 goes back to row 1.
                amountTexts.push_back({col, row - 1, std::move(text)});
            }
    };
    auto restore = [&] {
        if (prepared) {
            // The heading row must go before the texts return, since their stored rows count
            // without it. The row count is then cut back to the rows holding data.
            fpSpread1.DeleteRows(1, 1);
            fpSpread1.MaxRows(fpSpread1.DataRowCnt());
            for (const Typed& t : amountTexts) fpSpread1.SetText(t.col, t.row, t.text);
        }
        fpSpread1.ReDraw(true);
        fpSpread1.EventEnabled(true);
        ui::userInterface().setMousePointer(ui::vbDefault);
    };
    bool exported = false;
    std::string file, log, failure;
    try {
        const std::string reserved = GetTempXlsFileName();
        // The error is raised inside the try, so it reaches the user through the same message as
        // any other failure of the export.
        if (reserved.empty())
            throw vb::VbError(75, "No temporary file could be made for the workbook.");
        file = reserved + ".xls";
        log = file + ".log";
        fpSpread1.ReDraw(false);
        fpSpread1.EventEnabled(false);
        PrepareChallanGridForExport();
        prepared = true;
        amountsAsNumbers();
        exported = fpSpread1.ExportToExcel(file, "Challan", log);
        failure = fpSpread1.ExportFailure();
    } catch (const std::exception& e) {
        restore();
        ui::MsgBox(vb::toVbError(e).description(), ui::vbCritical, context().ApplicationTitle);
        return;
    }
    // The grid is put back before the workbook is opened, so an error in opening cannot leave it
    // altered or its events switched off.
    restore();
    try {
        OpenGridExport(exported, file, log, failure);
    } catch (const vb::VbError& e) {
        ui::MsgBox(e.description(), ui::vbCritical, context().ApplicationTitle);
    }
}

}  // namespace tds
