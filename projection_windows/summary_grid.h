#pragma once
// What the projection summary and the list of tax still to deduct share: the
// summary query over the printable projection sheets (one row per employee
// with the year's main figures), the grid it fills (a header row, a band of
// two rows, then one employee per row), the monthly deductible rule, the
// rewrite of an employee's per-month balance line before his report prints,
// and the grid export with a caption row of its own.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/grid/spread.h"

namespace tds {

// The first employee row of a summary grid (rows 1 and 2 are the band).
inline constexpr int kFirstEmployeeRow = 3;

struct SummaryColumn {
    const char* caption;
    double width;  // twips
};

// The caption of the provident-fund line of the sheets: the Description of
// the ProjectionMaster row T14-1-1 ("" when Null), "PF" without such a row.
std::string GetPFHeading();

// The summary query: EmpId, Name, [PAN,] Salary ... ProjectedMonth,
// PermonthDeduction, one row per employee, in the host's order; with
// `owingOnly` only employees whose balance tax is above 0. The PF heading is
// bound (parameter 1).
std::string summaryQuery(bool withPan, bool owingOnly);
// Opens the summary query on the Temp DB with the PF heading bound.
db::Recordset openSummaryQuery(db::Database& temp, bool withPan, bool owingOnly,
                               const std::string& pfHeading);

// Empties the grid and fills it from the query: header captions and widths
// in row 0, the band (rows 1 and 2), query column i in grid column i + 2, the
// "Detail" button in column 1 of each employee row, number cells from
// `firstNumberColumn` on, each shown column of them widened where its widest
// figure needs more room than its width (and every column where a word of its
// caption does). With `clampMonthly` a negative
// monthly deductible (the last column) is written as 0.
void fillSummaryGrid(grid::Spread& grid, const std::vector<SummaryColumn>& columns,
                     db::Recordset& rows, int firstNumberColumn, bool clampMonthly);

// The width (twips) the grid takes to show every shown column without a
// sideways scroll: the row numbers, the columns, a scroll bar and its border.
double summaryGridWidth(grid::Spread& grid);

// The monthly deductible of a balance over a number of months: a count of 0
// or less counts as 1, the amount is rounded to whole rupees half away from
// zero and never below 0. With the balance of on-spot step 1, the amount is
// OnSpotMonthlyDeduction against the unrounded plain division, where that
// applies.
double monthlyDeductible(double balance, double months, std::optional<double> onSpotBalance);

// The on-spot balances of step 1 by employee id (tbl_OnSpotTDS).
std::vector<std::pair<std::string, double>> onSpotBalances();

// Rewrites the employee's per-month balance line of NewProjection1 with the
// grid's month count by the grid's rule: the heading names the months
// divided by, the total is monthlyDeductible of the employee's balance line.
// The id and the amounts are bound. An employee without a per-month line is
// left as he is.
void writeMonthCount(const std::string& empId, const std::string& countText,
                     std::optional<double> onSpotBalance);

// The text of a summary grid's cell as a number (the number at its start).
double cellNumber(grid::Spread& grid, int col, int row);

// Exports the grid as a workbook with a caption row of its own above the
// data and the band's two rows at height 0, opens the workbook (or the log
// when the export failed), and gives the grid back exactly as it was on
// every path, failures included. A failure shows its description with the
// critical icon and the application's title.
void exportSummaryGrid(grid::Spread& grid);

}  // namespace tds
