#pragma once
// Projecting the rest of the year for one head: every month from a first
// month through the head's till month (in financial-year order, April to
// March) whose amount is 0 receives the head's monthly master value and is
// flagged "P".
#include <string>

#include "projection/engine_state.h"
#include "projection/master_rows.h"

namespace tds {

// Fills `amounts` in place; `flags` are cleared, then "P" marks a filled month.
// A master value of 0 or less fills nothing; so does a till month of 0 (an
// employee who left before the year began). The professional tax (head code
// "T2-5-3") of 200 becomes 300 in February (March with the March-to-February
// setting) where the state is empty or Maharashtra.
void FilterAmount(MonthAmounts& amounts, double masterValue, int firstMonth,
                  const std::string& headCode, MonthFlags& flags, int tillMonth,
                  const std::string& state = "");

// The month the filling starts at after the last payroll month `toMonth`: 1
// after December, March itself after March, else the next month.
int FirstMonthAfter(int toMonth);

// Fills the row's amounts when the coverage is projected and the head is not a
// single-update head; otherwise only clears the flags.
void FillWhenProjected(MasterRow& row, int firstMonth, MonthFlags& flags);

}  // namespace tds
