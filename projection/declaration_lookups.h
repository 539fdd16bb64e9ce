#pragma once
// The look-ups through which the projection steps take an employee's declared
// (or actual) investments, exemptions and other incomes, his projection
// settings, his months still to come and the year total of a payroll head.
#include <string>

#include "platform/vb/variant.h"
#include "projection/engine_state.h"

namespace tds {

// The year's declared (declared true) or actual amount of the head, summed over
// the employee's declaration rows: the exact code, or with `pattern` every
// sub-code "<code>-*". `description` gets the first row's remarks (with the
// actual amount added when the setting asks for it) or, failing that, the
// catalogue caption of an exact code. Database errors rise.
double GetDeclaredAmount(const std::string& headCode, bool pattern, std::string& description,
                         const std::string& empId, bool declared);
// The twelve monthly declared or actual amounts (element 0 is January).
double GetDeclaredMonthly(const std::string& headCode, bool pattern, std::string& description,
                          const std::string& empId, bool declared, MonthAmounts& monthly);

// A field of the employee's projection settings: its value (0 for Null), or
// Empty when the employee has none. Never reports an error: a failure gives
// what was read so far.
vb::Variant GetProjectionInformation(const std::string& empId, const std::string& fieldName);

// The months after the last payroll month up to the end of the projection, in
// financial-year order; 1 for none; 0 for an employee without payroll rows
// and for one who left before the year began (TillMonth 0).
int GetBalanceMonths(const std::string& empId);

// The sum of the months of the employee's first ProjectionMaster row of the code.
double GetProjectionMasterTotal(const std::string& headCode, const std::string& empId);

// Loads the declaration-head catalogue of the run.
void LoadHeadAliases();

}  // namespace tds
