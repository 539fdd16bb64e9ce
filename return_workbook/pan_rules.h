#pragma once
// How the return shows an employee: the PAN text written into a PAN cell, the
// return's own PAN format test, the placeholders that stand for "no PAN", and
// the full name written into a name cell. The deductee rows, the salary rows
// and the marking of rows without a PAN all use these, so a PAN and a name
// read the same wherever they appear in the workbook.
#include <string>

#include "platform/db/database.h"

namespace tds {

namespace grid {
class Spread;
}

// Upper-cases, removes every blank, then removes "APPLIEDFOR" when present,
// otherwise "APPLIED" (only one of the two). May give the empty text.
std::string HandlePAN(const std::string& passedpan);

// The return's PAN format test: the upper-cased text is exactly ten
// characters (also after trimming), letters at 1-3, 5 and 10, digits at 6-9
// and one of P, H, C, J, F, A, T, B, L, G at 4. Unlike IsValidPAN, lower-case
// letters pass.
bool checkpan(const std::string& passedpan);

// False for the empty text and the placeholders "PANNOTAVBL", "PANAPPLIED"
// and "PANINVALID" (trimmed, case counting); true for anything else, whatever
// its format.
bool CheckWhetherValidPAN(const std::string& passedpan);

// Puts every PAN and the TAN of the return workbook in capitals, as the
// return shows and hands them over: the deductor's TAN and PAN and the
// responsible person's PAN on the deductor sheet and the PAN column of every
// deductee and salary row, however the text got there (built from stored
// particulars, typed or pasted). Nothing else of them changes, so a
// malformed one still meets the checks as it is.
void PansAndTanInCapitals(grid::Spread& workbook);

// First, middle and last name of the current Employee row joined by blanks,
// trimmed, each double blank made single in one pass (a missing middle name
// leaves one blank).
std::string GetEmployeeFullName(db::Recordset& employee);

}  // namespace tds
