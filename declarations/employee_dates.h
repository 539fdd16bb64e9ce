#pragma once
// The dates of joining and retirement of an employee as the exemption
// calculators count service with them.
#include <string>

namespace tds {

struct EmployeeDates {
    std::string joining;     // today's date when none is recorded; "" without a row
    std::string retirement;  // "" when none is recorded
};

// Reads the employee's Employee row of the company database.
EmployeeDates ReadEmployeeDates(const std::string& empid);

}  // namespace tds
