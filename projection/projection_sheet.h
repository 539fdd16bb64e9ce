#pragma once
// The printable projection sheet: NewProjection1 in the Temp DB, one row per
// printed line of an employee, in a fixed order of headings, with the detail
// lines of each group from ProjDetail and the totals from ProjectionReport.
// The windows, the on-spot handling and the return select lines by these
// exact headings (the per-month line by its first 33 characters,
// "Balance Tax Deductible (Per Month"), so the texts are a contract.
#include <optional>
#include <string>

namespace tds::db {
class Database;
class Recordset;
}  // namespace tds::db

namespace tds {

// Step 15: the employee's lines, then his row of tblTdsInformation. Errors
// rise to the caller; lines already added stay.
void FillNewProjection(const std::string& empId);

// One fixed line: Empid, Heading, Total (none when empty), IsBold, ISUpperLine.
void AddProjectionLine(const std::string& empId, const std::string& heading, bool bold,
                       bool upperLine, std::optional<double> total);

// One line per detail row of `source`, under `group`; with a month split the
// payroll and projected parts of the year go to Amount1 and Amount2. `sum`
// receives the sum of the lines' totals (T, or T less the exemption x when
// neither a month split nor the whole total is asked for).
void FillProjectionGroupRows(db::Recordset& source, const std::string& group, bool noMonthSplit,
                             double& sum, bool wholeTotal);

// Points the stored query rptNewProjection2 at the sheet's lines with the
// employee's and designation's names, in line order. The query must exist.
void SetProjectionReportQuery();

// The heading of the per-month line for `months` months.
std::string BalancePerMonthHeading(int months);

}  // namespace tds
