#pragma once
// The printed challan ITNS 281: the challan's row is copied into the Temp DB
// table DepositSalary, the form's one row is written into the Temp DB table
// [269] (deductor, assessment year, nature of payment, the amounts, the total
// in words by digit groups, cheque and banks), and the report Challan281 or
// Challan281Color is previewed.
//
// The total is written in whole rupees (rounded half away from zero); a
// total of more than nine digits does not fit the form's groups and is
// refused with a message before anything is written.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tds {

// The six words of a whole-rupee total: crores, lakhs, thousands, hundreds,
// tens, units ("-" before the first group that is not zero, "zero"/"ZERO"
// for zero groups after it).
std::array<std::string, 6> ChallanDigitWords(double total);

// Writes the print's work tables for the challan; the report name the person
// chose ("Challan281" or "Challan281Color"), or nothing when the print ended:
// a message told why, or the person answered the colour question with
// neither 0 nor 1.
std::optional<std::string> PrepareChallanPrint(std::int32_t depositId);

// The print as the register's Print button runs it: the work tables, then the
// preview of the chosen report.
void PrintChallan(std::int32_t depositId);

}  // namespace tds
