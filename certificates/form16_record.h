#pragma once
// One employee's Form 16 for a Form 16 run: the form16 row (employer and
// employee blocks, the salary computation from his projection results, with
// the projection's own gross total income and total income, the
// tax deducted and deposited per quarter, the signatory block and the total
// deposited in words) and, keyed by the same report id, his schedules of
// exempt allowances, Chapter VI-A lines and deposits. Amounts are stored as
// the projection results, challans and declarations hold them. Nothing is
// trapped: a failure ends the record, and schedule lines already written stay.
#include <string>

#include "certificates/form16_schedules.h"
#include "platform/vb/date.h"

namespace tds {

// The gross salary of Part B item 1(a): one value of every salary and allowance
// head the employee has (Taxable for the heads whose exempt part the
// projection keeps apart, Total for the others); T2-1-29 is item 1(c).
double Form16GrossSalary(const std::string& empId);

// Items 12 and 13 of Part B. The projection folds the rebate under section
// 87A into the nil band of the slabs, so its tax T13 is the tax after that
// rebate; the certificate states the tax on the total income T12 by the plain
// slabs and the rebate apart (the difference, never above 2000), so that item
// 12 less item 13 is the projection's tax. Where the projection charged more
// than the plain slabs (the higher rate without a PAN), that tax stands at
// item 12 and the rebate is 0.
inline constexpr double kRebate87ALimit = 2000;
struct Form16Tax {
    double onTotalIncome = 0;
    double rebate87A = 0;
};
Form16Tax Form16TaxOnTotalIncome(const std::string& empId);

// The calendar months of TDS quarter 1 to 4 whose challan shares count as its
// deposits: April to June ... January to March, or March to May ... December
// to February when the TDS months run from March to February.
const int* depositQuarterMonths(int quarter, bool marchToFebruary);

void GenerateForm16(const std::string& empId, ReportId reportId, vb::Date dateOfIssue);

// The statements that empty the Temp DB's Form 16 tables before a run writes
// its employees' forms.
inline constexpr const char* kClearForm16Sql[] = {
    "Delete * From Form16", "Delete * From Form16Details", "Delete * From Form16F2",
    "Delete * From form16f9"};

}  // namespace tds
