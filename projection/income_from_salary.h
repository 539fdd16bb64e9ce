#pragma once
// From the salary, allowance and perquisite rows of one employee to his income
// under the head of salaries, in three steps the employee's projection runs in
// this order: the gross salary (with a standard deduction of 0), the
// professional tax of the year and the deductions from salary, and the income
// from salary. Each adds its rows to ProjectionReport in the Temp DB; the
// professional tax also gets its detail row for the printable sheet.
#include <string>

namespace tds {

// T2-5-1 (0) and T2-4, the gross salary: the taxable parts of every T2- row but
// the perquisite total T2-3, to the rupee. Traps its errors (message, then it
// ends; rows already added stay).
void projStandardDeuctionProc(const std::string& empId);

// One row and one detail row (group "Deduction") per professional-tax row
// T2-5-3 of the employee's ProjectionMaster, the year projected on projected
// coverage with the state's February rule, then T2-5, the deductions from
// salary. Errors rise to the caller.
void projProfessionalTaxProc(const std::string& empId);

// T2, the income from salary: gross salary less deductions, never below 0, to
// the rupee. Traps its errors; without T2-4 or T2-5 the read fails (no current
// record), the message shows and T2 is not written.
void projNetSalaryProc(const std::string& empId);

// The state of the employee's branch (Employee -> Branch -> Region in the Temp
// DB): PTaxForm, or "" when a row or the value is missing.
std::string GetEmployeeBranchState(const std::string& empId);

}  // namespace tds
