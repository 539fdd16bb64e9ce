#pragma once
// Valuations the perquisite, investment and house-property steps ask for: the
// concessional-loan perquisite at the year's bank rate, the housing-loan
// principal and interest repaid, the rent-free accommodation by the city's
// population class, and a head's exemption limits from the year's settings.
#include <string>

#include "projection/engine_state.h"

namespace tds {

// The interest at the bank rate over the employee's loans, and the perquisite:
// that interest less the interest the employee paid, not below 0.
void GetLoanPerkInterest(const std::string& empId, double& interest, double& perquisite);
// The principal repaid on housing loans marked "2", and the interest repaid on
// those marked "1" or "2"; an output no loan qualifies for is left as it was.
void GetHousingLoanAmounts(const std::string& empId, double& principal, double& interest);
// The rent-free accommodation month by month (added to `value` with the
// caller's months), and its perquisite after the rent the employee paid.
void GetRentFreeAccommodationValue(const std::string& empId, MonthAmounts& monthValues,
                                   double& value, double& perquisite);
// MaximumExemption and MonthlyExemption of the code; left as they were when the
// year's settings have no row of it.
void GetTDSSettingLimits(const std::string& code, double& maximum, double& monthly);

}  // namespace tds
