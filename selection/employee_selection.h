#pragma once
// One employee selection as the windows that run on chosen employees make it:
// the constraint dialog, then the employee dialog over the payroll months of
// the financial year (April of its first year to March of its second); Cancel
// in either ends it. The caller decides what to do with the result (most make
// it the employee filter of the run).
#include <string>

#include "platform/vb/collection.h"

namespace tds {

struct EmployeeSelectionRequest {
    std::string payCodes;    // the employee dialog's AOPId: 'P','P2' (empty: the monthly salary)
    std::string reportName;  // e.g. "RptProjection"; empty for no report variants
    bool forceFnfEmployees = false;  // count full-and-final records whatever the pay codes
};

struct EmployeeSelection {
    bool cancelled = true;
    std::string employees;   // " where EmpId in ( 'E1','E2')", or " " for every employee
    std::string reportName;  // "rpt" + the chosen variant, when a report name was given
};

EmployeeSelection SelectEmployeesForRun(const EmployeeSelectionRequest& request);

// The first and last payroll month of the financial year of an assessment
// year: "20162017" gives 201504 and 201603.
std::string firstMonthOfYear(const std::string& assessmentYear);
std::string lastMonthOfYear(const std::string& assessmentYear);

// Every pay code of a pay-code collection as an SQL value list ('P','P2',...),
// in the collection's order: what the projection hands the employee dialog.
std::string payCodeList(vb::Collection& payCodes);

}  // namespace tds
