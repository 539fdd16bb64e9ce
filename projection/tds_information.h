#pragma once
// The employee's key tax figures left for the host payroll in its table
// tblTdsInformation (company database): the tax to deduct per remaining
// month, the year's liability, the balance, the months left, the gross total
// income and, for the one client whose settings name it, an average rate.
#include <string>

namespace tds {

// Updates every row of the employee; when there is none, adds one with all six
// figures. Database errors rise (no insert after a failed update).
void UpdateTdsInformation(const std::string& empId, double monthlyTax, double taxLiability,
                          int months, double balanceTax, double grossTotalIncome,
                          double salaryIncome);

// The average rate in percent: only with the company-name setting "OSTREL"
// (exact) and a salary income of at least 1000000; else 0.
double AverageTaxRate(double salaryIncome);

}  // namespace tds
