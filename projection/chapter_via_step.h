#pragma once
// The chapter VI-A deductions of one employee for the year: the 80C group
// (80C items, pension fund 80CCC and the employee's pension contribution 80CCD
// within one limit of 150000 less what a previous employer allowed, plus 80CCF
// within 20000) and each section of the head table [11] (80D, 80DD, 80DDB,
// 80E, 80G, 80GG, 80GGC, 80U, 80CCG, the employer's 80CCD, 80TTA, 80CCD(1B)).
//
// Rows of ProjectionReport: T11-<Id> per section with an amount claimed
// (Total = claimed, Taxable = allowed), T11-30/31/32 for the 80C group,
// the investment items moved from T14-1-<n> to T11-29-<n>, the 80C row T11-29
// and the chapter total T11 (its Taxable is the deduction of the chapter).
// Sections and the 80C group also get their detail rows for the sheet.
#include <string>

namespace tds {

// An error while reading the sum of the 80C items rises to the caller (no T11
// rows). Later, a head table [11] that cannot be read is reported and its
// sections are skipped (the 80C group and the closing rows still run); any
// other error is reported once and the step ends with nothing of the sections,
// the 80C group or the closing rows written, so no chapter total is ever made
// from part of the figures.
void projDeduction80CC_80U(const std::string& empId);

}  // namespace tds
