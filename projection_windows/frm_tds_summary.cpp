/*
 * Shows the projection summary as a grid and lets the number of months be stepped up or down for
 * all employees at once. Loading reads the on-spot setting, fills the grid from the temp database
 * and sets a frozen band of buttons above the employee rows. From then on the grid itself holds
 * the working figures: a step changes only its cells, and the month counts are written out just
 * before a report is shown or mailed. The transfer window reads the same cells, so it gets the
 * stepped amounts.
 */
#include "projection_windows/frm_tds_summary.h"

#include <map>
#include <optional>

#include "core/context.h"
#include "core/settings_file.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection_windows/projection_reports.h"
#include "projection_windows/summary_grid.h"

namespace tds {

namespace {

// The order fixes the column numbers, counted from 1: Balance TAX is 14, the months 15, Monthly
// Deductible 16. The constants below and myEmpid and myMonthlyDeducible in the header must follow
// when a column is added or moved.
const std::vector<SummaryColumn> kColumns = {
    {"Click for Detail", 500},     {"Empid", 700},          {"Name", 2200},
    {"Salary Income", 750},        {"Exemptions", 650},     {"House Property Income", 750},
    {"Other Source Income", 750},  {"Gross Total", 750},    {"Provident Fund", 650},
    {"Ded. 80CCC - 80U", 600},     {"Taxable Income", 750}, {"Total Tax", 600},
    {"Tax Already Deducted", 600}, {"Balance TAX", 650},    {"No. of Projected Months.", 700},
    {"Monthly Deductible", 800},
};

constexpr int kBalanceCol = 14;
constexpr int kMonthsCol = 15;
constexpr int kMonthlyCol = 16;
// The month buttons borrow the "Tax Already Deducted" column, but only in the band's two rows;
// below them it holds figures.
constexpr int kIncreaseCol = 13;

// Where the grid and the buttons stand (twips): the grid's edge from the
// window's, the buttons' height, their margin from the bottom edge and the
// gap above them.
constexpr double kGrid = 30;
constexpr double kDesignedWidth = 13110;  // twips; it widens at load to show the columns
constexpr double kButtonHeight = 375;
constexpr double kMargin = 60;
constexpr double kGap = 75;

// Keeps "no balance for this employee" apart from a balance of zero: the first gives nullopt, the
// second 0.
std::optional<double> balanceOf(const frmTDSSummary::OnSpotBalances& balances,
                                const std::string& empId) {
    auto it = balances.find(empId);
    if (it == balances.end()) return std::nullopt;
    return it->second;
}

}  // namespace

frmTDSSummary::frmTDSSummary() : Form("frmTDSSummary") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(cmdClose);
    Caption("Projection Summary Report");
    Width(kDesignedWidth);
    Height(5850);
    fpGrid.FontName("MS Sans Serif");
    // These positions are the design's; formLoad lays everything out again once the final width is
    // known.
    fpGrid.Move(30, 30, 12915, 5265);
    cmdShowDetail.Caption("&Show All Projections in Detail");
    cmdShowDetail.Move(60, 5370, 2505, 375);
    CmdMailAllProjections.Caption("Send &E-mails to All Employees");
    CmdMailAllProjections.Move(2610, 5370, 2535, 375);
    CmdExportToExcel.Caption("E&xport to Excel");
    CmdExportToExcel.Move(8040, 5370, 1575, 375);
    CmdTransfer.Caption("TDS Transfer to Month");
    CmdTransfer.Move(9720, 5370, 2025, 375);
    cmdClose.Caption("&Close");
    cmdClose.Move(11850, 5370, 1095, 375);
    cmdClose.actsDuringRun(true);
    // The grid of sixteen columns and a row per employee: the person may
    // enlarge the window (or maximise it) to see more of it.
    BorderStyle(ui::vbSizable);

    onLoad = [this] { formLoad(); };
    onResize = [this] { layOut(); };
    fpGrid.onButtonClicked = [this](int col, int row, int) { buttonClicked(col, row); };
    cmdShowDetail.onClick = [this] { showAll(); };
    CmdMailAllProjections.onClick = [this] { mailAll(); };
    CmdExportToExcel.onClick = [this] { exportSummaryGrid(fpGrid); };
    CmdTransfer.onClick = [this] { transfer(); };
    cmdClose.onClick = [this] { Unload(); };
}

// The grid fills the window's inside above the row of buttons; the buttons
// keep to the bottom, the first two at the left, the others at the right,
// where the window's design has them.
void frmTDSSummary::layOut() {
    // The right-hand buttons are placed from the right edge: at an inside width of 12990 they
    // stand at 8040, 9720 and 11850, as designed. The grid takes the height left over, so 5805
    // inside gives buttons at 5370 and a grid 5265 high.
    const double inside = ScaleWidth(), high = ScaleHeight();
    const double buttonsTop = high - kButtonHeight - kMargin;
    const double gridWidth = inside - 2 * kGrid, gridHeight = buttonsTop - kGap - kGrid;
    // Reached at an inside width of 60 or less or a height of 540 or less, where the grid would
    // get no size or a negative one.
    if (gridWidth <= 0 || gridHeight <= 0) return;  // too small: kept as it was
    fpGrid.Move(kGrid, kGrid, gridWidth, gridHeight);
    cmdShowDetail.Move(60, buttonsTop, 2505, kButtonHeight);
    CmdMailAllProjections.Move(2610, buttonsTop, 2535, kButtonHeight);
    CmdExportToExcel.Move(inside - 4950, buttonsTop, 1575, kButtonHeight);
    CmdTransfer.Move(inside - 3270, buttonsTop, 2025, kButtonHeight);
    cmdClose.Move(inside - 1140, buttonsTop, 1095, kButtonHeight);
}

void frmTDSSummary::formLoad() {
    // Read once per load and before the fill, which needs it; later clicks go by this value.
    onSpot_ = GetPayValue("ONSPOTDED") == "YES";
    const std::string pfHeading = GetPFHeading();
    db::Recordset rows = openSummaryQuery(*context().TempDatabase, false, false, pfHeading);
    fillSummaryGrid(fpGrid, kColumns, rows, 4, onSpot_);
    // The adjustment band: the month buttons, two joined cells, held at the top.
    fpGrid.AddCellSpan(1, 1, 12, 2);
    // The arguments are column, row, columns, rows. The first span covers columns 1 to 12 and this
    // one column 16, each over both band rows, which leaves column 13 free for the buttons.
    fpGrid.AddCellSpan(kMonthlyCol, 1, 1, 2);
    for (const auto& [row, caption] : {std::pair{1, "Increase"}, std::pair{2, "Decrease"}}) {
        // Col and Row choose the cell that the settings after them act on, so they come first.
        fpGrid.Col(kIncreaseCol);
        fpGrid.Row(row);
        fpGrid.CellType(grid::CellTypeButton);
        fpGrid.TypeButtonText(caption);
        fpGrid.ForeColor(ui::vbRed);
    }
    fpGrid.RowsFrozen(2);
    // Wide enough to show every column, as far as the screen allows; the
    // grid and the buttons follow the window's size.
    const double wanted = summaryGridWidth(fpGrid) + 2 * kGrid + ui::layout::kWindowFrameWidth;
    // Never narrower than the design and at most 120 twips less than the screen. std::clamp needs
    // its lower bound not above the upper, so kScreenWidth must be at least 13230.
    Width(std::clamp(wanted, kDesignedWidth, ui::layout::kScreenWidth - 8 * 15));
    // Called outright, so the layout doesn't depend on the new width raising a resize.
    layOut();
}

void frmTDSSummary::buttonClicked(int col, int row) {
    // The row test matters, because column 13 holds tax figures in the employee rows.
    if (col == kIncreaseCol && (row == 1 || row == 2)) {
        adjustMonths(row == 1);
    } else if (col == 1 && row >= kFirstEmployeeRow) {
        detail(row);
    }
}

// Changes the grid alone; the month counts are stored later, by the report and mail buttons.
void frmTDSSummary::adjustMonths(bool increase) {
    if (onSpot_) {
        RecalcOnSpotMonthlyDeduction(increase);
        return;
    }
    for (int row = kFirstEmployeeRow; row <= lastRow(); ++row) {
        const double months = cellNumber(fpGrid, kMonthsCol, row) + (increase ? 1 : -1);
        fpGrid.SetValue(kMonthsCol, row, vb::Variant(months));
        // Worked out from the balance and the new count, not from the amount shown, so rounding
        // doesn't build up over several clicks: going from 11 to 12 months and back gives the
        // amount for 11 again.
        fpGrid.SetValue(kMonthlyCol, row,
                        vb::Variant(monthlyDeductible(cellNumber(fpGrid, kBalanceCol, row), months,
                                                      std::nullopt)));
    }
}

// Reads the on-spot balances without looking at the mode, which adjustMonths has already tested.
// They are fetched once, before the loop, and looked up by the employee id in column 2.
void frmTDSSummary::RecalcOnSpotMonthlyDeduction(bool increase) {
    OnSpotBalances balances;
    for (const auto& [id, balance] : onSpotBalances()) balances.emplace(id, balance);
    for (int row = kFirstEmployeeRow; row <= lastRow(); ++row) {
        const double months = cellNumber(fpGrid, kMonthsCol, row) + (increase ? 1 : -1);
        fpGrid.SetValue(kMonthsCol, row, vb::Variant(months));
        const double amount = monthlyDeductible(cellNumber(fpGrid, kBalanceCol, row), months,
                                                balanceOf(balances, fpGrid.GetText(2, row)));
        fpGrid.SetValue(kMonthlyCol, row, vb::Variant(amount));
    }
}

// Outside on-spot mode the balance is passed as nullopt, so the ordinary rule applies, just as in
// adjustMonths.
void frmTDSSummary::writeMonthCountOfRow(int row, const OnSpotBalances& balances) {
    const std::string empId = fpGrid.GetText(2, row);
    writeMonthCount(empId, fpGrid.GetText(kMonthsCol, row),
                    onSpot_ ? balanceOf(balances, empId) : std::nullopt);
}

frmTDSSummary::OnSpotBalances frmTDSSummary::readOnSpotBalances() const {
    OnSpotBalances balances;
    if (onSpot_)
        for (const auto& [id, balance] : onSpotBalances()) balances.emplace(id, balance);
    return balances;
}

// Writes each employee row, whether or not its count was changed, with one reading of the balances
// for all of them.
void frmTDSSummary::writeEveryMonthCount() {
    const OnSpotBalances balances = readOnSpotBalances();
    for (int row = kFirstEmployeeRow; row <= lastRow(); ++row) writeMonthCountOfRow(row, balances);
}

// The count is written first because the report prints the stored per-month line. Only this
// employee's line is touched; steps made on other rows stay in the grid.
void frmTDSSummary::detail(int row) {
    writeMonthCountOfRow(row, readOnSpotBalances());
    showProjectionReport(selectedReport_, projectionFormulas(projectionDateOfRevision()),
                         employeeSelectionFormula(fpGrid.GetText(2, row)), false);
}

void frmTDSSummary::showAll() {
    writeEveryMonthCount();
    showProjectionReport(selectedReport_, projectionFormulas(projectionDateOfRevision()), "",
                         false);
}

// Differs from showAll only in the last argument, which asks for mails.
void frmTDSSummary::mailAll() {
    writeEveryMonthCount();
    showProjectionReport(selectedReport_, projectionFormulas(projectionDateOfRevision()), "", true);
}

// Hands over the texts as the grid shows them, stepped months included, and an empty list when
// there are no employee rows.
std::vector<SummaryTransferRow> frmTDSSummary::transferRows() {
    std::vector<SummaryTransferRow> rows;
    for (int row = kFirstEmployeeRow; row <= lastRow(); ++row)
        rows.push_back({fpGrid.GetText(myEmpid(), row), fpGrid.GetText(myMonthlyDeducible(), row)});
    return rows;
}

void frmTDSSummary::transfer() {
    FrmTDSTransferToMonth window;
    // Called by the transfer window when it needs the rows. Capturing this is sound because the
    // window is local and ShowModal returns before it goes.
    window.summaryRows = [this] { return transferRows(); };
    window.ShowModal();
}

}  // namespace tds
