#pragma once
// The TDS heads cache: for every head code of the year's settings, the payroll
// columns that feed it, a ready SQL sum over them, its description, group and
// the two flags the projection master needs.
//
// The cache is the context's (TdsHeadsCache). It is built from the settings
// when a projection asks for it and context().TdsHeadsLoaded is false, and
// reused while the flag stays true and the context holds the databases and
// year it was built from; another company or year builds its own. TDSMain
// clears the flag when it is created and whenever the host refreshes the
// Temp DB's copy of the settings (ShowTDSAdjustment, every window), and
// saving the income-tax settings clears it, so the next projection sees the
// settings as they are.
//
// Nothing is trapped: a missing TDSSettings table (in the TDS database or its
// Temp DB copy), or a head code none of whose payroll heads exists, raises
// vb::VbError and leaves the cache unbuilt.
#include <string>

#include "core/tds_heads.h"

namespace tds {

// The payroll column of a head: its code, with "D" in front for a deduction
// head of HeadAlias; computed heads (HeadVirtual) never get the prefix.
std::string PayrollColumnName(const std::string& earningHead, bool isDeduction, bool isComputed);

// Builds the cache when context().TdsHeadsLoaded is false, or the context's
// databases or year are not those it was built from, and returns it. A year
// without settings rows builds nothing: the cache is empty, the flag stays
// false and the next call tries again.
const TdsHeadsTable& LoadTDSHeads();

// A copy of the cache, built first when needed.
TdsHeadsTable GetTDSHeads();

// The settings may have changed: the next projection builds the cache again.
void markTdsHeadsStale();

}  // namespace tds
