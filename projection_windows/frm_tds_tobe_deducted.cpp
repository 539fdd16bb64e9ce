/*
 * Fills a modal window with the summary rows of the Temp DB, using the query, grid filler and
 * export of the shared summary code. Loading runs the query once, fills the grid and then fits the
 * window to it. After that the handlers work from the grid's cells alone, so Detail takes the
 * employee and his month count from the clicked row. The caller sets SelectedReport before a row
 * is clicked, since that name goes straight to the report preview.
 */
#include "projection_windows/frm_tds_tobe_deducted.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "projection_windows/projection_reports.h"
#include "projection_windows/summary_grid.h"

namespace tds {

namespace {

// Entry n-1 describes grid column n, widths in twips. The last two are 0 wide: hidden, yet still
// there to be read by column number.
const std::vector<SummaryColumn> kColumns = {
    {"Click for Detail", 500},
    {"Empid", 900},
    {"Name", 2500},
    {"PAN", 1400},
    {"Salary Income", 750},
    {"Exemptions", 650},
    {"House Property Income", 750},
    {"Other Source Income", 750},
    {"Gross Total", 750},
    {"Provident Fund", 650},
    {"Ded. 80CCC - 80U", 600},
    {"Taxable Income", 750},
    {"Total Tax", 600},
    {"Tax Already Deducted", 600},
    {"Balance TAX", 600},
    {"No. of Projected Months.", 0},
    {"Monthly Deductible", 0},
};

// Counted from 1 in kColumns; a column put in before it moves this number, and the 5 given to
// fillSummaryGrid if it comes before Salary Income.
constexpr int kMonthsCol = 16;
// The window as designed (twips); it widens at load to show the grid's columns.
constexpr double kWidth = 14355, kLabelWidth = 14145, kGridWidth = 13815;
constexpr double kExportLeft = 11070, kCloseLeft = 12705;

}  // namespace

frmTDStobededucted::frmTDStobededucted() : Form("frmTDStobededucted") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(cmdClose);
    Caption("Projection Summary Report");
    Width(kWidth);
    Height(6795);
    Label.Caption(
        "Discrepancies found for Quarter 4. The Following Employees is still having TDS Liablity "
        "which is not deducted. Please verify the investment details entered by you or else you "
        "would receive Notice from TRACES for Short Deductions.");
    Label.FontName("MS Sans Serif");
    Label.FontSize(12);
    Label.FontBold(true);
    Label.WordWrap(true);
    Label.BackColor(ui::RGB(255, 128, 128));
    // Three lines of its bold text, above the grid.
    Label.Move(45, 45, kLabelWidth, 1005);
    fpGrid.FontName("MS Sans Serif");
    fpGrid.Move(45, 1065, kGridWidth, 5175);
    CmdExportToExcel.Caption("E&xport to Excel");
    CmdExportToExcel.Move(kExportLeft, 6315, 1575, 375);
    cmdClose.Caption("&Close");
    cmdClose.Move(kCloseLeft, 6315, 1095, 375);
    cmdClose.actsDuringRun(true);

    onLoad = [this] { formLoad(); };
    fpGrid.onButtonClicked = [this](int col, int row, int) {
        // The rows above kFirstEmployeeRow are the band and name no employee.
        if (col == 1 && row >= kFirstEmployeeRow) detail(row);
    };
    CmdExportToExcel.onClick = [this] { exportSummaryGrid(fpGrid); };
    cmdClose.onClick = [this] { Unload(); };
}

void frmTDStobededucted::formLoad() {
    db::Recordset rows = openSummaryQuery(*context().TempDatabase, true, true, GetPFHeading());
    fillSummaryGrid(fpGrid, kColumns, rows, 5, false);
    // Wide enough to show every column, as far as the screen allows: the
    // grid and the heading widen, the buttons keep to the right edge.
    const double grow = std::clamp(summaryGridWidth(fpGrid) - kGridWidth, 0.0,
                                   ui::layout::kScreenWidth - 8 * 15 - kWidth);
    // One amount is added throughout, so the margins hold: a grid needing 14815 gives grow 1000
    // where the screen allows it, the window becomes 15355 and Close still ends 555 short of its
    // right edge.
    Width(kWidth + grow);
    Label.Width(kLabelWidth + grow);
    fpGrid.Width(kGridWidth + grow);
    CmdExportToExcel.Left(kExportLeft + grow);
    cmdClose.Left(kCloseLeft + grow);
}

void frmTDStobededucted::detail(int row) {
    const std::string empId = fpGrid.GetText(2, row);
    // Comes before the preview, so that the report is opened on what this step leaves in the data.
    writeMonthCount(empId, fpGrid.GetText(kMonthsCol, row), std::nullopt);
    showProjectionReport(selectedReport_, projectionFormulas(projectionDateOfRevision()),
                         employeeSelectionFormula(empId), false);
}

}  // namespace tds
