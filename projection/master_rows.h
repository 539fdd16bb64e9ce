#pragma once
// An employee's ProjectionMaster rows as the steps read them. A run reads the
// rows of a page of employees in one statement and hands each employee's rows
// to his steps from memory (MasterRowsInMemory); a step called on its own
// reads the employee's rows from the table. Either way the rows come in the
// order of the table's index: by head code without regard to case, then as
// written.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "projection/engine_state.h"

namespace tds::db {
class Database;
}

namespace tds {

// One ProjectionMaster row of an employee.
struct MasterRow {
    std::string TblName;
    std::string Description;
    double MasterValue = 0;
    int ToMonth = 0;
    int TillMonth = 0;
    bool IsSingleUpdate = false;
    MonthAmounts Amounts{};     // columns "1" to "12", Null as 0
    MonthAmounts Exemptions{};  // columns "1E" to "12E", Null as 0
    // The month columns as stored (none for Null).
    std::optional<double> StoredFromMonth, StoredToMonth, StoredTillMonth;
};

// The master rows of the employees of one page of ids, read at once.
class MasterPage {
  public:
    // The rows of every employee whose id lies from `first` to `last`, as
    // the table compares ids (without regard to case).
    MasterPage(db::Database& temp, const std::string& first, const std::string& last);
    // The employee's rows; nullptr when the page has none of his.
    const std::vector<MasterRow>* rowsOf(const std::string& empId) const;

  private:
    std::map<std::string, std::vector<MasterRow>> rows_;  // by the id in capitals
};

// While it lives, the look-ups below take the rows of `empId` from memory.
class MasterRowsInMemory {
  public:
    MasterRowsInMemory(std::string empId, const std::vector<MasterRow>& rows);
    ~MasterRowsInMemory();
    MasterRowsInMemory(const MasterRowsInMemory&) = delete;
    MasterRowsInMemory& operator=(const MasterRowsInMemory&) = delete;

  private:
    std::string empId_;
    const std::vector<MasterRow>& rows_;
    const MasterRowsInMemory* outer_;
    mutable std::optional<std::optional<std::pair<long, long>>> sheetMonths_;
    friend const std::vector<MasterRow>& MasterRowsOf(const std::string&, std::vector<MasterRow>&);
    friend std::optional<std::pair<long, long>> SheetMonthsOf(const std::string&);
};

// The statement that reads every row of one employee (parameter: the id), in
// the order the look-ups below take them.
const std::string& employeeMasterRowsSql();

// Every row of the employee: from memory when his rows are held there, else
// read from the Temp DB into `scratch`.
const std::vector<MasterRow>& MasterRowsOf(const std::string& empId,
                                           std::vector<MasterRow>& scratch);

// The employee's rows whose TblName is like `pattern` (Jet wildcards,
// without regard to case), in the index's order.
std::vector<MasterRow> ReadMasterRows(db::Database& database, const std::string& pattern,
                                      const std::string& empId);

// The employee's first row of the code (compared without regard to case);
// nullptr when there is none.
const MasterRow* FirstMasterRow(const std::vector<MasterRow>& rows, const std::string& headCode);

// The sum of the twelve months of a row, January to December in turn.
double MonthsTotal(const MasterRow& row);

// The months of an employee's printable sheet, from his master rows: actual
// payroll months (ToMonth - FromMonth + 1) and months projected (TillMonth -
// ToMonth; 0 for one who left before the year began), months read on the
// April (4) to March (15) scale with Null as 0. Rows with different months
// give a combination each, taken in the index's order, and the last new
// combination counts. None without rows.
std::optional<std::pair<long, long>> ProjectedAndActualMonths(const std::vector<MasterRow>& rows);

// The employee's projected and actual months while a run holds his rows in
// memory (ProjectedAndActualMonths of them); none otherwise.
std::optional<std::pair<long, long>> SheetMonthsOf(const std::string& empId);

}  // namespace tds
