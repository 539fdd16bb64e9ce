/*
 * Turns the projection sheets into a summary per employee, shows it in a grid and exports that
 * grid. The query pivots the heading lines of NewProjection1 into columns, and the grid is filled
 * from them by position, so the caller's captions must follow the query's column order, after one
 * for the button column. The month-count rewrite updates the same table, using the same monthly
 * rule that is offered to callers. The export borrows the filled grid, changes its rows for the
 * workbook and then puts them back.
 */
#include "projection_windows/summary_grid.h"

#include <algorithm>
#include <cmath>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/os/process.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"
#include "projection/result_months.h"
#include "projection_windows/grid_export.h"

namespace tds {

namespace {

// Builds one pivot column: within an employee's group, lines that meet the condition add their
// Total and the others add 0. Nz makes a Null total count as 0, so the column is a number even
// when no line matches.
std::string total(const std::string& condition) {
    return "Sum(IIf(" + condition + ", Nz(NewProjection1.Total, 0), 0))";
}
// The heading is placed between quotes in the SQL text, so it must be a fixed text without an
// apostrophe. The PF heading comes from the database and is bound as a parameter instead.
std::string totalOf(const std::string& heading) {
    return total("NewProjection1.Heading = '" + heading + "'");
}

// The text is 33 characters long, and the SQL compares it with Left(Heading, 33). Changing it
// means changing that length in both statements, and the literal in writeMonthCount as well.
constexpr const char* kPerMonthPrefix = "Balance Tax Deductible (Per Month";

// Ties the pointer to a scope, so it is reset on an exception too. It goes back to the default
// pointer, not to whichever one was set before.
class Hourglass {
  public:
    Hourglass() { ui::userInterface().setMousePointer(ui::vbHourglass); }
    ~Hourglass() { ui::userInterface().setMousePointer(ui::vbDefault); }
};

}  // namespace

std::string GetPFHeading() {
    db::Recordset rs = context().TempDatabase->OpenRecordset(
        "SELECT Description FROM ProjectionMaster WHERE TblName = 'T14-1-1'");
    if (rs.Eof()) return "PF";
    return NZ(rs["Description"], "").toString();
}

// The order of the fields is a contract with fillSummaryGrid: PermonthDeduction must stay last,
// because the clamp applies to the last field, and the PAN moves every later field one column to
// the right. An employee gets one row as long as his lines share one ProjectedMonth, which is part
// of the grouping.
std::string summaryQuery(bool withPan, bool owingOnly) {
    const std::string name = "Employee.FName & ' ' & Employee.MName & ' ' & Employee.LName";
    std::string sql = "SELECT NewProjection1.Empid AS EmpId, " + name + " AS Name, ";
    // A PAN is shown (and exported) in capitals, as the return hands it over.
    if (withPan) sql += "UCase(Employee.PAN) AS PAN, ";
    sql += totalOf("Total Income Salary") + " AS Salary, " + totalOf("Total Exemption") +
           " AS Exemptions, " + totalOf("House Property") + " AS HouseProperty, " +
           totalOf("Other Income") + " AS OtherSource, " + totalOf("Gross Total Income") +
           " AS GrossTotal, " + total("NewProjection1.Heading = ?") + " AS ProvidentFund, " +
           totalOf("Total Investments (80CCC-80U)") + " AS [80CCC80U], " +
           totalOf("Taxable Income") + " AS TaxableIncome, " +
           total("NewProjection1.Heading IN ('Income Tax', '(+)Surcharge', '(+)Education Cess')") +
           " AS TotalTax, " + totalOf("(-)TDS Deducted") + " AS TaxAlreadyDed, " +
           totalOf("Balance Tax Deductible") + " AS Taxtobededucted, " +
           "NewProjection1.ProjectedMonth AS ProjectedMonth, " +
           total("Left(NewProjection1.Heading, 33) = '" + std::string(kPerMonthPrefix) + "'") +
           " AS PermonthDeduction FROM NewProjection1 INNER JOIN Employee ON NewProjection1.Empid "
           "= Employee.EmpId GROUP BY NewProjection1.Empid, " +
           name + (withPan ? ", Employee.PAN" : "") + ", NewProjection1.ProjectedMonth";
    // The condition is on a sum, which exists only after grouping, so it has to be a HAVING and
    // not a WHERE.
    if (owingOnly) sql += " HAVING " + totalOf("Balance Tax Deductible") + " > 0";
    // The sort text is appended as it stands, so it must bring its own leading blank.
    return sql + context().SortKeysOnlyEmpIdName;
}

db::Recordset openSummaryQuery(db::Database& temp, bool withPan, bool owingOnly,
                               const std::string& pfHeading) {
    return temp.OpenRecordset(summaryQuery(withPan, owingOnly), vb::Variant(pfHeading));
}

void fillSummaryGrid(grid::Spread& grid, const std::vector<SummaryColumn>& columns,
                     db::Recordset& rows, int firstNumberColumn, bool clampMonthly) {
    const int cols = static_cast<int>(columns.size());
    // Dropping the rows first keeps a shorter result from leaving employees of the previous fill
    // below it.
    grid.MaxRows(0);
    grid.ClearRange(-1, -1, -1, -1, false);
    grid.MaxCols(cols);
    for (int c = 1; c <= cols; ++c) {
        grid.SetText(c, 0, columns[static_cast<std::size_t>(c - 1)].caption);
        grid.ColWidth(c, columns[static_cast<std::size_t>(c - 1)].width);
    }
    grid.RowHeight(0, 600);
    // The two band rows exist even when the query returns nobody.
    grid.MaxRows(kFirstEmployeeRow - 1);
    int row = kFirstEmployeeRow - 1;
    const int fields = rows.FieldCount();
    for (; !rows.Eof(); rows.MoveNext()) {
        ++row;
        grid.MaxRows(row);
        for (int i = 0; i < fields; ++i) {
            vb::Variant value = rows.Fields(i).Value();
            // Only a negative number in the last field is replaced; a Null or a text passes
            // through unchanged.
            if (clampMonthly && i == fields - 1 && value.isNumber() && value.toDouble() < 0)
                value = vb::Variant(0.0);
            // Fields count from 0, grid columns from 1, and column 1 holds the button: field 0,
            // the employee id, goes to column 2. Without a PAN the 15 fields fill columns 2 to 16.
            grid.SetValue(i + 2, row, value);
        }
    }
    // The employee rows: number cells and the "Detail" buttons.
    const auto block = [&grid](int col, int row1, int col2, int row2) {
        // Selects a rectangle and leaves block mode on, so that the property calls that follow
        // apply to all of it. The last use must be followed by BlockMode(false).
        grid.Col(col);
        grid.Row(row1);
        grid.Col2(col2);
        grid.Row2(row2);
        grid.BlockMode(true);
    };
    // Without employees row is still 2, and a block from row 3 to row 2 would be no valid range of
    // employee rows.
    if (row >= kFirstEmployeeRow) {
        block(firstNumberColumn, kFirstEmployeeRow, cols, row);
        grid.CellType(grid::CellTypeNumber);
        block(1, kFirstEmployeeRow, 1, row);
        grid.CellType(grid::CellTypeButton);
        grid.TypeButtonText("Detail");
        grid.ForeColor(ui::vbBlue);
        // The clerk starts on the first employee's "Detail", not in the band.
        grid.SetActiveCell(1, kFirstEmployeeRow);
    }
    // The band.
    block(1, 1, cols, kFirstEmployeeRow - 1);
    grid.BackColor(ui::vbButtonFace);
    grid.BlockMode(false);
    // An amount column is at least as wide as its widest figure (a director's
    // salary has eight digits); a hidden column stays hidden.
    for (int c = firstNumberColumn; c <= cols; ++c) {
        // Width 0 marks a hidden column; widening it would bring it into view.
        if (grid.ColWidth(c) <= 0) continue;
        double widest = 0;
        for (int r = kFirstEmployeeRow; r <= row; ++r)
            widest = std::max(widest, ui::captionWidth(grid.GetText(c, r)) + 60);
        if (widest > grid.ColWidth(c)) grid.ColWidth(c, widest);
    }
    // No word of a caption is wider than its column ("80CCC").
    for (int c = 1; c <= cols; ++c) {
        if (grid.ColWidth(c) <= 0) continue;
        for (const std::string& word :
             vb::Split(columns[static_cast<std::size_t>(c - 1)].caption, " "))
            if (!word.empty() && ui::captionWidth(word) + 120 > grid.ColWidth(c))
                grid.ColWidth(c, ui::captionWidth(word) + 120);
    }
}

double summaryGridWidth(grid::Spread& grid) {
    constexpr double kScrollBar = 330, kBorder = 60;
    // Leaves room for the highest row number, band rows included, and for at least one digit when
    // the grid is empty.
    double width = ui::captionWidth(std::to_string(std::max(1, grid.MaxRows()))) + 120;
    for (int c = 1; c <= grid.MaxCols(); ++c) width += grid.ColWidth(c);
    return width + kScrollBar + kBorder;
}

// A balance of 10000 over 3 months gives 3333; a balance of -500 over 0 months is divided by 1 and
// ends as 0. An on-spot amount replaces the rounded one without being rounded here, but is still
// held at 0 or above.
double monthlyDeductible(double balance, double months, std::optional<double> onSpotBalance) {
    const double d = months <= 0 ? 1 : months;
    double m = vb::RoundHalfAwayFromZero(balance / d, 0);
    if (onSpotBalance)
        if (const std::optional<double> onSpot =
                OnSpotMonthlyDeduction(*onSpotBalance, d, balance, balance / d))
            m = *onSpot;
    return m < 0 ? 0 : m;
}

std::vector<std::pair<std::string, double>> onSpotBalances() {
    std::vector<std::pair<std::string, double>> balances;
    db::Recordset rs =
        context().TempDatabase->OpenRecordset("SELECT Empid, BalanceTax FROM tbl_OnSpotTDS");
    for (; !rs.Eof(); rs.MoveNext())
        balances.emplace_back(NZ(rs["Empid"], "").toString(), NZ(rs["BalanceTax"], 0).toDouble());
    return balances;
}

void writeMonthCount(const std::string& empId, const std::string& countText,
                     std::optional<double> onSpotBalance) {
    db::Database& temp = *context().TempDatabase;
    const double months = vb::Val(countText);
    // The heading is compared whole, so the per-month line, which starts with the same words, is
    // not taken for the balance. A missing line counts as 0.
    db::Recordset balance = temp.OpenRecordset(
        "SELECT Total FROM NewProjection1 WHERE Empid = ? AND Heading = 'Balance Tax Deductible'",
        vb::Variant(empId));
    const double b = balance.Eof() ? 0 : NZ(balance["Total"], 0).toDouble();
    // Repeats the divisor rule of monthlyDeductible so that the heading names the number really
    // divided by. The two must change together.
    const double d = months <= 0 ? 1 : months;
    // A balance of 12000 and the text "6" give a heading ending in "for 6 months)" and a total of
    // 2000. The new heading keeps the 33-character start, so a later call with another count finds
    // the line again.
    temp.Execute(
        "UPDATE NewProjection1 SET Heading = ?, Total = ? WHERE Empid = ? AND "
        "Left(Heading, 33) = 'Balance Tax Deductible (Per Month'",
        vb::Variant(std::string(kPerMonthPrefix) + " for " + vb::NumberText(d) + " months)"),
        vb::Variant(monthlyDeductible(b, months, onSpotBalance)), vb::Variant(empId));
}

double cellNumber(grid::Spread& grid, int col, int row) {
    return vb::Val(grid.GetText(col, row));
}

namespace {

// Writes the grid to the result's workbook with a caption row of the
// export's own above the data; the grid comes back as it was, however the
// export ends.
bool exportWithCaptionRow(grid::Spread& grid, const GridExportResult& result) {
    const int rowsBefore = grid.MaxRows();
    const double heights[3] = {grid.RowHeight(1), grid.RowHeight(2), grid.RowHeight(3)};
    bool inserted = false;
    grid.ReDraw(false);
    // Holds inserted by reference, so its destructor sees the value at the time of leaving. The
    // added row is deleted before the row count shrinks; the other way round, the last data row,
    // still pushed down by one, could be cut off.
    struct GridBack {
        grid::Spread& grid;
        const bool& inserted;
        int rows;
        const double (&heights)[3];
        ~GridBack() {
            if (inserted) grid.DeleteRows(1, 1);
            grid.MaxRows(rows);
            for (int r = 1; r <= 3; ++r) grid.RowHeight(r, heights[r - 1]);
            grid.ReDraw(true);
        }
    } back{grid, inserted, rowsBefore, heights};

    // CopyHeadersForExport: a caption row of the export's own above the data,
    // its captions wrapped and centred on white as the grid's headings show them.
    grid.MaxRows(rowsBefore + 2);
    grid.InsertRows(1, 1);
    // Set only once the insertion has succeeded: if InsertRows throws, the clean-up must not
    // delete a row of the grid's own.
    inserted = true;
    grid.RowHeight(1, grid.RowHeight(0) + 300);
    const int lastCol = grid.DataColCnt();
    grid.Col(1);
    grid.Row(1);
    grid.Col2(lastCol);
    grid.Row2(1);
    grid.BlockMode(true);
    grid.TypeEditMultiLine(true);
    grid.TypeHAlign(grid::TypeHAlignCenter);
    grid.BackColor(ui::vbWhite);
    grid.BlockMode(false);
    for (int c = 1; c <= lastCol; ++c) grid.SetText(c, 1, grid.GetText(c, 0));
    // The insertion moved the band from rows 1 and 2 to rows 2 and 3; height 0 keeps it out of
    // sight.
    grid.RowHeight(2, 0);
    grid.RowHeight(3, 0);

    // The export runs before the destructor of back, so the workbook gets the changed grid and the
    // caller gets the restored one.
    return grid.ExportExcelBook(result.workbook, result.log);
}

}  // namespace

void exportSummaryGrid(grid::Spread& grid) {
    Hourglass hourglass;
    try {
        const std::string name = GetTempXlsFileName();
        if (name.empty()) throw vb::VbError(75, "No temporary file could be made for the export.");
        const std::string workbook = name + ".xls";
        GridExportResult result;
        result.workbook = workbook;
        result.log = workbook + ".log";
        result.exported = exportWithCaptionRow(grid, result);
        result.failure = grid.ExportFailure();
        // The grid is back as it was before the workbook (or a message that
        // no program opens it) is shown.
        openExportResult(result);
    } catch (const ui::ScriptError&) {
        // This handler stands first so that a script error reaches the caller and is not turned
        // into a message box by the handlers below.
        throw;
    } catch (const vb::VbError& error) {
        ui::MsgBox(error.description(), ui::vbCritical, context().ApplicationTitle);
    } catch (const std::exception& error) {
        ui::MsgBox(error.what(), ui::vbCritical, context().ApplicationTitle);
    }
}

}  // namespace tds
