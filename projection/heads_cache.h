#pragma once
// The TDS heads cache: for every head code of the year's settings, the payroll
// columns that feed it, a ready SQL sum over them, its description, group and
// the two flags the projection master needs.
//
// The cache is built from the settings when a projection asks for it and
// context().TdsHeadsLoaded is false, and reused while the flag stays true.
// TDSMain clears the flag when it is created, and saving the income-tax
// settings clears it, so the next projection sees the settings as saved.
//
// Nothing is trapped: a missing TDSSettings table (in the TDS database or its
// Temp DB copy), or a head code none of whose payroll heads exists, raises
// vb::VbError and leaves the cache unbuilt.
#include <string>
#include <vector>

namespace tds {

// One entry of the cache. An entry whose sum expression is empty is unused
// (the places of the skipped codes "0", "" and Null at the end).
struct TdsHeadEntry {
    std::string headCode;         // the TDSCode as stored
    std::string sumExpression;    // "Sum([101]+[D205]) as T2_1_1"
    std::string description;      // EarningAlias of the first head in printing order
    std::string group;            // "Salary", "Allowance", "Perks", "Deduction", "Investment" or ""
    std::string columnList;       // "'101','D205'"
    std::string singleUpdate;     // "1" or "0"
    std::string repeatLastMonth;  // "1" or "0"
    std::vector<std::string> columns;  // the payroll column names of columnList, unquoted

    bool used() const { return !sumExpression.empty(); }
};

using TdsHeadsTable = std::vector<TdsHeadEntry>;

// The payroll column of a head: its code, with "D" in front for a deduction
// head of HeadAlias; computed heads (HeadVirtual) never get the prefix.
std::string PayrollColumnName(const std::string& earningHead, bool isDeduction, bool isComputed);

// Builds the cache when context().TdsHeadsLoaded is false and returns it.
// A year without settings rows builds nothing: the flag stays false and the
// next call tries again.
const TdsHeadsTable& LoadTDSHeads();

// A copy of the cache, built first when needed.
TdsHeadsTable GetTDSHeads();

}  // namespace tds
