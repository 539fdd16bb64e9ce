#pragma once
// The projection's result rows in the Temp DB: ProjectionReport, one row per
// employee and head code with the year's total and taxable part, and
// ProjDetail, one row per computed item with its twelve months and month flags
// ("P" for a projected month). Every step writes and reads them through these
// routines.
//
// While an employee's steps run, his rows are held in memory
// (EmployeeResults, made current by ResultsInMemory) and written to the
// tables once, when his last step has run; the routines read and change them
// there. Called for any other employee they read and write the tables at
// once, with the same results. Either way:
// - a number reads back as the table keeps it: NaN as Null, -0 as 0;
// - head codes compare without regard to case, as the tables compare them;
// - the rows of an employee come in the order they were written, and a sum
//   adds them in the order of the tables' index (head code without regard to
//   case, then as written), as the database adds them up.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/vb/variant.h"
#include "projection/engine_state.h"

namespace tds::db {
class Database;
}

namespace tds {

// A ProjectionReport row of the employee. NaN stands for Null.
struct ReportRow {
    std::string Tbl;
    double Total = 0;
    double Taxable = 0;
    std::optional<std::string> ExtraText;
};

// A ProjDetail row of the employee. NaN stands for Null; a Null text reads "".
struct DetailRow {
    MonthAmounts Amounts{};
    MonthFlags Flags;
    double T = 0;
    double X = 0;
    std::string TblName, Description, GroupText;
    bool IsSingleUpdate = false;
};

// The Total and Taxable of rows added up.
struct ResultSums {
    double Total = 0;
    double Taxable = 0;
};

// One employee's rows of both tables, in memory.
class EmployeeResults {
  public:
    // The employee's rows as the Temp DB holds them; none are read when
    // `startEmpty` (the run has emptied the tables).
    EmployeeResults(db::Database& temp, std::string empId, bool startEmpty);

    const std::string& empId() const { return empId_; }
    db::Database& database() const { return temp_; }

    // The rows not deleted, in the order written.
    std::vector<const ReportRow*> reportRows() const;
    std::vector<const DetailRow*> detailRows() const;
    // The first row of the code; nullptr when there is none.
    const ReportRow* firstReport(const std::string& code) const;

    void addReport(ReportRow row);
    // The first row of the code gets the values; false when there is none.
    bool updateFirstReport(const std::string& code, double total, double taxable,
                           const std::string& extraText);
    void addDetail(DetailRow row);
    // Sums over the rows whose code is like `pattern` (Jet wildcards), or is
    // one of `codes`, less those whose code is `except`.
    ResultSums sumOfReports(const std::string& pattern, const std::string& except = "") const;
    ResultSums sumOfReports(const std::vector<std::string>& codes) const;
    // Deletes every row of the codes.
    void deleteReports(const std::vector<std::string>& codes);
    // Gives every row whose code is like `pattern` the code `recode` makes of its own.
    void recodeReports(const std::string& pattern,
                       const std::function<std::string(const std::string&)>& recode);
    // Takes `amount` off the Total and Taxable of every row of the code in
    // both tables (T and x in ProjDetail); Null stays Null.
    void lowerRows(const std::string& code, double amount);
    // The twelve month sums and the sum of x over the detail rows whose code
    // is none of `except` (months: Null as 0 when no row has a value).
    void sumOfDetails(const std::vector<std::string>& except, MonthAmounts& months,
                      double& x) const;

    // Everything as it stands now, to be put back by restore(): a run of
    // changes that fails as a whole is undone so.
    struct Saved;
    Saved save() const;
    void restore(Saved saved);

    // Writes what changed to the tables: deleted rows deleted, changed rows
    // updated, new rows added in the order written. Everything stays held.
    void write();

  private:
    struct Report {
        ReportRow row;
        std::optional<long long> rowid;  // the stored row; none for a new one
        bool changed = false, deleted = false;
    };
    struct Detail {
        DetailRow row;
        std::optional<long long> rowid;
        bool changed = false, deleted = false;
        bool nullTblName = false;  // a stored row without a code matches none
    };
    // The sums of `rows`, added in the codes' index order, as a reader of the
    // table meets them.
    ResultSums sumInIndexOrder(std::vector<const Report*> rows) const;
    void reindex();

    db::Database& temp_;
    std::string empId_;
    std::vector<Report> report_;
    std::vector<Detail> detail_;
    // The first live row of each code (in capitals): an index into report_.
    std::vector<std::pair<std::string, size_t>> first_;

  public:
    struct Saved {
        std::vector<Report> report;
        std::vector<Detail> detail;
    };
};

// While it lives, the routines below work on `results` for its employee.
class ResultsInMemory {
  public:
    explicit ResultsInMemory(EmployeeResults& results);
    ~ResultsInMemory();
    ResultsInMemory(const ResultsInMemory&) = delete;
    ResultsInMemory& operator=(const ResultsInMemory&) = delete;

  private:
    EmployeeResults* outer_;
};

// Runs `work` on the employee's rows: those held in memory, or else his rows
// read from the Temp DB and written back when `work` is done.
void WithResults(const std::string& empId, const std::function<void(EmployeeResults&)>& work);

// Runs `work`, which changes the employee's rows, as one unit: when it fails,
// every change it made is undone and the error rises.
void AsOneUnit(const std::string& empId, const std::function<void()>& work);

// Adds (update mode false) or changes the employee's first row of the code
// (update mode true; added when there is none). The code is stored without
// "[", "]" and upper-case "Q". An error shows the component's message and
// nothing is saved.
void UpdateToProjection(std::string headCode, double total, double taxable,
                        const std::string& extraText, const std::string& empId, bool updateMode);

// Adds one detail row; errors rise to the calling step.
void UpdateToProjDetail(const std::string& empId, const MonthAmounts& amounts, double total,
                        double taxable, const MonthFlags& flags, const std::string& headCode,
                        const std::string& description, const std::string& groupText,
                        bool singleUpdate, db::Database& database);

// The statement that reads an employee's rows of one code, first written
// first, from a database other than the run's (parameters: the code, the id).
inline constexpr const char* kReportRowsOfCodeSql =
    "SELECT Total, Taxable FROM ProjectionReport WHERE Tbl = ? AND EmpId = ? ORDER BY rowid";

// The Taxable of the employee's first row whose Tbl is the code (not cleaned),
// with its Total and Taxable in the outputs (0 for Null); Empty when there is
// no row. An error shows the message of GetValueFromTbl and returns what it has.
vb::Variant GetValueFromTblOfDB(const std::string& headCode, double& total, double& taxable,
                                const std::string& empId, db::Database& database);
// The same on the Temp DB.
vb::Variant GetValueFromTbl(const std::string& headCode, double& total, double& taxable,
                            const std::string& empId);
// The Taxable of the code read as a number (no row: 0).
double TaxableOf(const std::string& headCode, const std::string& empId);

// The employee's first row of the code (compared without regard to case).
std::optional<ReportRow> FirstResult(const std::string& empId, const std::string& headCode);

// The sums of the employee's rows whose code is like `pattern` (Jet
// wildcards), less those of the code `except`; 0 without rows.
ResultSums SumOfResults(const std::string& empId, const std::string& pattern,
                        const std::string& except = "");
// The same over the rows of the codes.
ResultSums SumOfCodes(const std::string& empId, const std::vector<std::string>& codes);

}  // namespace tds
