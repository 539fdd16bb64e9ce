#pragma once
// The small employee tests the tax steps share: the age categories of the
// slabs and deduction limits, and the gender test of the marginal relief.
#include <string>

#include "platform/vb/date.h"

namespace tds {

// Whole years from `from` to `to` (0 to 1000): a birthday on 29 February falls
// on 28 February in a year without it.
int GetCompletedYears(vb::Date from, vb::Date to);

// At least 60 (80) years old in completed years on 31 March of the year in
// which the financial year ends. No employee row or no readable date of birth:
// False.
bool IsSeniorCitizen(const std::string& empId);
bool IsVerySeniorCitizen(const std::string& empId);

// The employee's Gender is exactly "F".
bool IsFemaleEmployee(const std::string& empId);

}  // namespace tds
