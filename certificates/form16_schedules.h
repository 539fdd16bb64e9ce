#pragma once
// The schedules of an employee's Form 16, rows of their own beside his form16
// row and joined to it by the report id:
//   Form16F2       the allowances exempt under section 10, labelled a), b), ...
//   form16f9       the Chapter VI-A deductions: the section 80C items, the fixed
//                  80CCC, 80CCD and 80CCF lines and the other sections
//   Form16Details  the deposits of his tax, one line per share of a challan
// Every amount comes from his projection results or the year's challans as
// they stand; nothing is rounded. The builders only append rows (the Form 16
// run empties the tables first) and trap nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace tds {

// Report ids are 32-bit: one run may cover more than 32767 employees.
using ReportId = std::int32_t;

// The exempt allowance codes, in the order the certificate lists them.
const std::vector<std::string>& exemptAllowanceCodes();

// The label of the n-th line (0-based) of a lettered schedule: "a)", "b)", ...
// past "z)" the characters that follow it ("{)" for the 27th line).
std::string scheduleLetter(int index);

// Appends the employee's exempt allowance lines (Total minus Taxable of each
// listed code, where above 0) and returns their sum.
double GetExemptAmount(const std::string& empId, ReportId reportId);

// Appends the employee's Chapter VI-A lines and returns the sum of their
// Taxable amounts. The 80C items, then 80CCC and 80CCD, share one room of
// 150000; 80CCF is capped at 20000 on its own. With `clear`, first empties
// form16f9 of every employee's lines.
double InsertDeductibleAmount(const std::string& empId, ReportId reportId, bool clear);

// Appends the employee's challan shares of the year in the order of their
// deposit dates and returns the sum of their amounts.
double InsertDetailsOfPaymentForm16(ReportId reportId, const std::string& empId);

}  // namespace tds
