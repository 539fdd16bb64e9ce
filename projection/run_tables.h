#pragma once
// What a projection run reads once for all its employees instead of once for
// each: the head lists of the perquisites ([2-3]), of chapter VI-A ([11]) and
// of the 80C items ([14-1]), the exemption limits of the year's settings, and
// which employees of a page of the run have loans in the loan perquisite
// table. Nothing of it changes while a run goes on (the run writes none of
// these tables and reads the TDS database in one snapshot).
//
// While a run's tables are in use (RunTablesInUse) the look-ups below answer
// from them, each table read when it is first asked for; a table that cannot
// be read is not kept, so every step that asks fails as it would reading it
// itself. Outside a run each look-up reads its table.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tds::db {
class Database;
}

namespace tds {

// A row of a head table: its ID and caption.
struct HeadRow {
    long Id = 0;
    std::string Head;
};

class RunTables {
  public:
    // Which employees of `page` (ids in order, as the table orders them) have
    // loan rows: a run asks for each page of its employees.
    void readLoansOfPage(db::Database& temp, const std::vector<std::string>& page);

  private:
    friend class RunTablesInUse;
    friend std::vector<HeadRow> PerquisiteHeads(db::Database&);
    friend std::vector<HeadRow> ChapterSections(db::Database&);
    friend std::vector<std::string> InvestmentHeadCodes(db::Database&);
    friend std::optional<std::pair<double, double>> SettingLimits(const std::string&);
    friend bool MayHaveLoans(const std::string&);

    std::optional<std::vector<HeadRow>> perquisites_, sections_;
    std::optional<std::vector<std::string>> investments_;
    // The first settings row of each code (in capitals): maximum, monthly.
    std::optional<std::unordered_map<std::string, std::pair<double, double>>> limits_;
    std::optional<std::unordered_set<std::string>> loans_;  // ids in capitals
    std::unordered_set<std::string> page_;                  // the page's ids in capitals
};

// While it lives, the look-ups answer from `tables`.
class RunTablesInUse {
  public:
    explicit RunTablesInUse(RunTables& tables);
    ~RunTablesInUse();
    RunTablesInUse(const RunTablesInUse&) = delete;
    RunTablesInUse& operator=(const RunTablesInUse&) = delete;

  private:
    RunTables* outer_;
};

// The perquisite heads [2-3] of the Temp DB, in the table's order.
std::vector<HeadRow> PerquisiteHeads(db::Database& temp);
// The chapter VI-A sections [11], in their stored order.
std::vector<HeadRow> ChapterSections(db::Database& temp);
// The 80C item codes "T14-1-<ID>" of [14-1].
std::vector<std::string> InvestmentHeadCodes(db::Database& temp);

// The maximum and monthly exemption of the first settings row of the code
// in the TDS database (compared without regard to case; Null as 0), read as
// the host's amounts are (StoredAmount, the row named as the setting of its
// pay head and code); none when the year's settings have no row of it.
std::optional<std::pair<double, double>> SettingLimits(const std::string& code);

// False when the run knows that the employee has no row in the loan
// perquisite table (so every sum over his loans is empty); true otherwise.
bool MayHaveLoans(const std::string& empId);

}  // namespace tds
