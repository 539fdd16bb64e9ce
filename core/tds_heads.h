#pragma once
// The entries of the TDS heads cache the context keeps: for every head code
// of the year's income-tax settings, the payroll columns that feed it and the
// values the projection master needs. The projection builds the cache
// (projection/heads_cache.h); the context owns it, so it goes with the
// context and with the databases and year it was built from.
#include <memory>
#include <string>
#include <vector>

namespace tds::db {
class Database;
}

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

// What a built cache was built from: the company's three databases and the
// assessment year. Another company or year needs a cache of its own.
struct TdsHeadsSource {
    std::weak_ptr<db::Database> company;
    std::weak_ptr<db::Database> tds;
    std::weak_ptr<db::Database> temp;
    std::string assessmentYear;
};

}  // namespace tds
