#pragma once
// The printable projection sheet: NewProjection1 in the Temp DB, one row per
// printed line of an employee, in a fixed order of headings, with the detail
// lines of each group from ProjDetail and the totals from ProjectionReport.
// The windows, the on-spot handling and the return select lines by these
// exact headings (the per-month line by its first 33 characters,
// "Balance Tax Deductible (Per Month"), so the texts are a contract.
#include <optional>
#include <string>

namespace tds {

// Step 15: the employee's lines, then, in a run that projects the months to
// come, his row of tblTdsInformation. Errors rise to the caller; lines
// already added stay.
void FillNewProjection(const std::string& empId);

// One fixed line: Empid, Heading, Total (none when empty), IsBold, ISUpperLine.
void AddProjectionLine(const std::string& empId, const std::string& heading, bool bold,
                       bool upperLine, std::optional<double> total);

// Points the stored query rptNewProjection2 at the sheet's lines with the
// employee's and designation's names, in line order. The query must exist.
void SetProjectionReportQuery();

// The heading of the per-month line for `months` months.
std::string BalancePerMonthHeading(int months);

}  // namespace tds
