#pragma once
// Small steps and look-ups around the salary: the previous employer's income
// as a salary item, the salary and allowance totals, the employee's children
// and PAN.
#include <string>

namespace tds {

// Step 5: the declared income from a previous employer becomes T2-1-30.
void projPreviousEmployerProc(const std::string& empId, bool previousEmployer, bool declared);
// Step 14: T2-1 and T2-2, the totals of the salary and allowance items.
void projSalaryAllSumm(const std::string& empId);
// The Children of the employee's EmpPP row, rounded; 0 without a row or on an error.
int GetChildrenCount(const std::string& empId);
// The employee's PAN from the Temp DB copy of Employee; "" when none.
std::string GetEmployeePAN(const std::string& empId);

}  // namespace tds
