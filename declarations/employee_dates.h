#pragma once
// What the exemption calculators read about an employee: the dates of joining
// and retirement they count service with, and the employee's row of the
// year's ProjectionInformation table where their figures are kept.
#include <string>

#include "platform/db/database.h"

namespace tds {

struct EmployeeDates {
    std::string joining;     // today's date when none is recorded; "" without a row
    std::string retirement;  // "" when none is recorded
};

// Reads the employee's Employee row of the company database.
EmployeeDates ReadEmployeeDates(const std::string& empid);

// The employee's ProjectionInformation row of the year (Eof when none).
db::Recordset OpenProjectionInformation(const std::string& empid);
// The same row ready for writing: in Edit, or a new row (AddNew) carrying the
// Empid when the employee has none yet. The caller sets its columns and Updates.
db::Recordset EditProjectionInformation(const std::string& empid);

}  // namespace tds
