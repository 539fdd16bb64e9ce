#pragma once
// The perquisites step: the perquisites of the head list [2-3] valued from the
// employee's own inputs (rent-free accommodation, motor car, concessional
// loans, the declared value charged less what the employee pays), then the
// perquisites paid through the payroll with their limits and bills, and last
// the perquisites' total T2-3. Also the motor-car value and the HRA split.
#include <string>

#include "projection/engine_state.h"

namespace tds {

void projPerksProc(const std::string& empId, bool declared, bool reimbursementByActualBills);

// The year's motor-car perquisite from the monthly motor-car inputs; `total`
// and `taxable` both receive it. `monthly` is left untouched.
void GetMotorCarPerkValue(const std::string& empId, const MonthAmounts& monthly, double& total,
                          double& taxable);

// Moves the year's amount of the head mapped to HRAExemption out of the basic
// salary T2-1-1 into a wholly exempt allowance row T2-2-1.
void ApplyHRAExemptionSplit(const std::string& empId);

}  // namespace tds
