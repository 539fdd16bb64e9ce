#pragma once
// Reading every row of a large table without holding all of it: the rows are
// taken in ranges of their key (an employee id), one page of keys at a time,
// so a loop over every employee of a payroll of any size holds one page in
// memory. Keys compare as the column compares them (its collation); a range
// is a condition on the column with bound values.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/variant.h"

namespace tds::db {

// Keys after `after` up to and including `upTo`; an end not given is open.
// Open at both ends it is every row, those whose key is Null included.
struct KeyRange {
    std::optional<std::string> after, upTo;

    bool whole() const { return !after && !upTo; }
    // The range as a Jet condition on `column` (a trusted name), "" for the
    // whole table; the first range of a table also holds the Null keys.
    std::string condition(const std::string& column) const;
    // The values of the condition's placeholders, in order.
    std::vector<vb::Variant> parameters() const;
};

// The distinct keys of `column` in `table` (both trusted names), in order, a
// page at a time.
class TDS_RUNS_SQL KeyPages {
  public:
    static constexpr long kPageSize = 500;

    KeyPages(Database& database, std::string table, std::string column, long pageSize = kPageSize);

    // The next page of keys (without Null); empty after the last.
    std::vector<std::string> next();
    // The range of keys the next page covers. The ranges follow each other
    // and together cover every key, Null first: the last is open at its
    // upper end, and a table of less than a page gives one range open at
    // both ends. Nothing after the last.
    std::optional<KeyRange> nextRange();

  private:
    Database& db_;
    std::string table_, column_;
    long pageSize_;
    std::optional<std::string> after_;
    bool done_ = false;
};

}  // namespace tds::db
