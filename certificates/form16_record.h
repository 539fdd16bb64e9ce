#pragma once
// One employee's Form 16 for a Form 16 run: the form16 row (employer and
// employee blocks, the salary computation from his projection results, the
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

// The calendar months of TDS quarter 1 to 4 whose challan shares count as its
// deposits: April to June ... January to March, or March to May ... December
// to February when the TDS months run from March to February.
const int* depositQuarterMonths(int quarter, bool marchToFebruary);

void GenerateForm16(const std::string& empId, ReportId reportId, vb::Date dateOfIssue);

}  // namespace tds
