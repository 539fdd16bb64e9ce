/*
 * Holds one employee's rows of ProjectionReport and ProjDetail as objects, so that the routines
 * below read and change memory instead of the tables. EmployeeResults loads the rows or starts
 * empty, marks what is changed or deleted, and sends that to the tables only in write(). While a
 * ResultsInMemory object lives, `current` points to its results, and WithResults works on them for
 * that employee, leaving the write to their owner. For another employee, or with nothing current,
 * WithResults loads, works and writes within one call. AsOneUnit chooses in the same way between a
 * copy of the rows and a database transaction.
 */
#include "projection/result_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_functions.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Results of the innermost living ResultsInMemory, null when there is none. Not owned, so the
// results must outlive the object that set it.
EmployeeResults* current = nullptr;

// Whether the code is one of `codes` (compared without regard to case).
bool isOneOf(const std::string& code, const std::vector<std::string>& codes) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](const std::string& c) { return vb::EqualsIgnoreCase(code, c); });
}

// A number as the table gives it back: -0 is kept as 0 (NaN stays: Null).
double kept(double value) {
    return value == 0 ? 0.0 : value;
}

// NaN stands for a database Null in the rows; this is for callers that need a plain number.
double nullAs0(double value) {
    return std::isnan(value) ? 0 : value;
}

// Adds up as the database's Sum does: Null left out.
void addTo(double& sum, double value) {
    // One NaN would turn the whole sum into NaN. When all values are Null the sum keeps its
    // starting value instead of becoming Null.
    if (!std::isnan(value)) sum += value;
}

// The way back from numberOrNull, for values bound to the UPDATE statements.
vb::Variant nullable(double value) {
    return std::isnan(value) ? vb::Variant(vb::null) : vb::Variant(value);
}

// Null becomes NaN rather than 0, so that it is still Null when the row is written back.
double numberOrNull(const db::RowView& row, int column) {
    return row.IsNull(column) ? std::nan("") : kept(row.Number(column));
}

// The order must match detailValues, which fills the values by position.
const char* const kDetailColumns =
    "Empid, [1], [1A], [2], [2A], [3], [3A], [4], [4A], [5], [5A], [6], [6A], [7], [7A], [8], "
    "[8A], [9], [9A], [10], [10A], [11], [11A], [12], [12A], T, x, TblName, Description, "
    "GroupText, IsSingleUpdate";
// Empid, 12 months with an amount and a flag each, and 6 closing columns: 1 + 24 + 6 = 31.
constexpr int kDetailColumnCount = 31;

std::string detailInsertHead() {
    return std::string("INSERT INTO ProjDetail (") + kDetailColumns + ")";
}

// The values of a detail row in the order of kDetailColumns.
std::array<db::Param, kDetailColumnCount> detailValues(const std::string& empId,
                                                       const DetailRow& row) {
    std::array<db::Param, kDetailColumnCount> values;
    size_t i = 0;
    values[i++] = empId;
    // Amount and flag alternate as in the column list: month 1 takes places 1 and 2, month 12
    // places 23 and 24.
    for (size_t m = 0; m < 12; ++m) {
        values[i++] = row.Amounts[m];
        values[i++] = row.Flags[m];
    }
    for (const db::Param& p :
         {db::Param(row.T), db::Param(row.X), db::Param(row.TblName), db::Param(row.Description),
          db::Param(row.GroupText), db::Param(row.IsSingleUpdate)})
        values[i++] = p;
    return values;
}

// Only a missing text becomes the empty parameter; an empty string is still passed as text.
db::Param textOrNull(const std::optional<std::string>& text) {
    return text ? db::Param(*text) : db::Param();
}

// Compares the objects, not what they are opened on: a second Database object on the same file
// counts as another database.
bool isTempDatabase(const db::Database& database) {
    return &database == context().TempDatabase.get();
}

}  // namespace

// ------------------------------------------------------------ EmployeeResults

EmployeeResults::EmployeeResults(db::Database& temp, std::string empId, bool startEmpty)
    : temp_(temp), empId_(std::move(empId)) {
    // Rows already in the tables are then not seen, and write() leaves them alone and only adds.
    if (startEmpty) return;
    // The rowid order decides which row counts as the first of its code, and the rowid is how
    // write() finds the row again.
    temp_.ForEachRow(
        "SELECT rowid AS R, Tbl, Total, Taxable, ExtraText FROM ProjectionReport WHERE EmpId = ? "
        "ORDER BY rowid",
        {vb::Variant(empId_)}, [&](const db::RowView& row) {
            Report r;
            r.rowid = static_cast<long long>(row.Number(0));
            r.row.Tbl = row.Text(1);
            r.row.Total = numberOrNull(row, 2);
            r.row.Taxable = numberOrNull(row, 3);
            if (!row.IsNull(4)) r.row.ExtraText = row.Text(4);
            report_.push_back(std::move(r));
        });
    // Built once, as the text is the same for each employee. Here the 12 amounts come before the
    // 12 flags, unlike the alternating order of kDetailColumns.
    static const std::string detailSql = [] {
        std::string columns = "rowid AS R";
        for (int m = 1; m <= 12; ++m) columns += ", [" + std::to_string(m) + "]";
        for (int m = 1; m <= 12; ++m) columns += ", [" + std::to_string(m) + "A]";
        return "SELECT " + columns +
               ", T, x, TblName, Description, GroupText, IsSingleUpdate FROM ProjDetail WHERE "
               "Empid = ? ORDER BY rowid";
    }();
    temp_.ForEachRow(detailSql, {vb::Variant(empId_)}, [&](const db::RowView& row) {
        Detail d;
        d.rowid = static_cast<long long>(row.Number(0));
        // Column 0 is the rowid, so the amounts are columns 1 to 12 and the flags 13 to 24; T
        // follows at 25.
        for (int m = 0; m < 12; ++m) {
            d.row.Amounts[static_cast<size_t>(m)] = numberOrNull(row, 1 + m);
            d.row.Flags[static_cast<size_t>(m)] = row.Text(13 + m);
        }
        d.row.T = numberOrNull(row, 25);
        d.row.X = numberOrNull(row, 26);
        // Kept apart from the text so that lowerRows and sumOfDetails can pass over a row without
        // a code, as an SQL comparison with Null would.
        d.nullTblName = row.IsNull(27);
        d.row.TblName = row.Text(27);
        d.row.Description = row.Text(28);
        d.row.GroupText = row.Text(29);
        d.row.IsSingleUpdate = !row.IsNull(30) && row.Value(30).toBool();
        detail_.push_back(std::move(d));
    });
    reindex();
}

// Rebuilds first_, which maps each upper-case code to the position of its first live row: codes A,
// b, a give A at 0 and B at 1. Needed whenever rows are removed, recoded or replaced, because it
// holds positions in report_.
void EmployeeResults::reindex() {
    first_.clear();
    for (size_t i = 0; i < report_.size(); ++i) {
        // A later row of the same code takes over when the first one is deleted.
        if (report_[i].deleted) continue;
        std::string key = vb::UCase(report_[i].row.Tbl);
        auto found = std::find_if(first_.begin(), first_.end(),
                                  [&](const auto& entry) { return entry.first == key; });
        if (found == first_.end()) first_.emplace_back(std::move(key), i);
    }
}

// The pointers lead into report_, so they hold only until rows are added, removed or restored.
std::vector<const ReportRow*> EmployeeResults::reportRows() const {
    std::vector<const ReportRow*> rows;
    for (const Report& r : report_)
        if (!r.deleted) rows.push_back(&r.row);
    return rows;
}

std::vector<const DetailRow*> EmployeeResults::detailRows() const {
    std::vector<const DetailRow*> rows;
    for (const Detail& d : detail_)
        if (!d.deleted) rows.push_back(&d.row);
    return rows;
}

// Ignores case and gives null when no live row has the code. The pointer holds only until the rows
// change.
const ReportRow* EmployeeResults::firstReport(const std::string& code) const {
    const std::string key = vb::UCase(code);
    for (const auto& [k, index] : first_)
        if (k == key) return &report_[index].row;
    return nullptr;
}

// Appends without a full reindex: a new last row can become the first of its code only if the code
// was not there before.
void EmployeeResults::addReport(ReportRow row) {
    row.Total = kept(row.Total);
    row.Taxable = kept(row.Taxable);
    std::string key = vb::UCase(row.Tbl);
    const bool known = std::any_of(first_.begin(), first_.end(),
                                   [&](const auto& entry) { return entry.first == key; });
    // The missing rowid marks the row as new, which write() takes as one to insert.
    report_.push_back(Report{std::move(row), std::nullopt, false, false});
    if (!known) first_.emplace_back(std::move(key), report_.size() - 1);
}

// Changes only the first row of the code; later duplicates keep their figures. False means no row
// was found, and UpdateToProjection then adds one.
bool EmployeeResults::updateFirstReport(const std::string& code, double total, double taxable,
                                        const std::string& extraText) {
    const std::string key = vb::UCase(code);
    for (const auto& [k, index] : first_) {
        if (k != key) continue;
        Report& r = report_[index];
        r.row.Total = kept(total);
        r.row.Taxable = kept(taxable);
        r.row.ExtraText = extraText;
        r.changed = true;
        return true;
    }
    return false;
}

void EmployeeResults::addDetail(DetailRow row) {
    for (double& a : row.Amounts) a = kept(a);
    row.T = kept(row.T);
    row.X = kept(row.X);
    detail_.push_back(Detail{std::move(row), std::nullopt, false, false});
}

ResultSums EmployeeResults::sumInIndexOrder(std::vector<const Report*> rows) const {
    std::stable_sort(rows.begin(), rows.end(), [](const Report* a, const Report* b) {
        return vb::StrComp(a->row.Tbl, b->row.Tbl, true) < 0;
    });
    ResultSums sums;
    for (const Report* r : rows) {
        addTo(sums.Total, r->row.Total);
        addTo(sums.Taxable, r->row.Taxable);
    }
    return sums;
}

// An empty `except` leaves nothing out. With pattern B* and except B2, rows B1 and B3 count and B2
// does not.
ResultSums EmployeeResults::sumOfReports(const std::string& pattern,
                                         const std::string& except) const {
    std::vector<const Report*> chosen;
    for (const Report& r : report_)
        if (!r.deleted && db::JetLike(r.row.Tbl, pattern) &&
            (except.empty() || !vb::EqualsIgnoreCase(r.row.Tbl, except)))
            chosen.push_back(&r);
    return sumInIndexOrder(std::move(chosen));
}

// A row counts once even if its code is listed twice.
ResultSums EmployeeResults::sumOfReports(const std::vector<std::string>& codes) const {
    std::vector<const Report*> chosen;
    for (const Report& r : report_)
        if (!r.deleted && isOneOf(r.row.Tbl, codes)) chosen.push_back(&r);
    return sumInIndexOrder(std::move(chosen));
}

void EmployeeResults::deleteReports(const std::vector<std::string>& codes) {
    // A stored row is only marked, since write() needs its rowid for the DELETE; until then the
    // lookups and sums skip it.
    for (Report& r : report_)
        if (!r.deleted && isOneOf(r.row.Tbl, codes)) r.deleted = true;
    // Rows never stored are simply gone.
    report_.erase(std::remove_if(report_.begin(), report_.end(),
                                 [](const Report& r) { return r.deleted && !r.rowid; }),
                  report_.end());
    // The erase shifts positions, and a deleted row may have been the first of its code.
    reindex();
}

// `recode` gets the old code and returns the new one. Each matching row is recoded once, even if
// its new code fits the pattern again.
void EmployeeResults::recodeReports(const std::string& pattern,
                                    const std::function<std::string(const std::string&)>& recode) {
    for (Report& r : report_) {
        if (r.deleted || !db::JetLike(r.row.Tbl, pattern)) continue;
        r.row.Tbl = recode(r.row.Tbl);
        r.changed = true;
    }
    reindex();
}

// Takes the amount off every row of the code in both tables, with no floor at 0: a Total of 1000
// lowered by 1200 becomes -200. A Null figure stays Null, and the monthly amounts are not touched.
void EmployeeResults::lowerRows(const std::string& code, double amount) {
    for (Report& r : report_) {
        if (r.deleted || !vb::EqualsIgnoreCase(r.row.Tbl, code)) continue;
        r.row.Total = kept(r.row.Total - amount);
        r.row.Taxable = kept(r.row.Taxable - amount);
        r.changed = true;
    }
    for (Detail& d : detail_) {
        if (d.deleted || d.nullTblName || !vb::EqualsIgnoreCase(d.row.TblName, code)) continue;
        d.row.T = kept(d.row.T - amount);
        d.row.X = kept(d.row.X - amount);
        d.changed = true;
    }
}

// Adds up the months and x, but not T, of the rows whose code is not in `except`. Rows with a Null
// code are left out, as NOT IN would do.
void EmployeeResults::sumOfDetails(const std::vector<std::string>& except, MonthAmounts& months,
                                   double& x) const {
    std::vector<const Detail*> chosen;
    for (const Detail& d : detail_)
        if (!d.deleted && !d.nullTblName && !isOneOf(d.row.TblName, except)) chosen.push_back(&d);
    std::stable_sort(chosen.begin(), chosen.end(), [](const Detail* a, const Detail* b) {
        return vb::StrComp(a->row.TblName, b->row.TblName, true) < 0;
    });
    // Whatever the caller had in them is dropped, so no matching row gives zeros.
    months = {};
    x = 0;
    for (const Detail* d : chosen) {
        for (size_t m = 0; m < 12; ++m) addTo(months[m], d->row.Amounts[m]);
        addTo(x, d->row.X);
    }
}

// A full copy with rowids and marks, so that a restored state can still be written correctly.
EmployeeResults::Saved EmployeeResults::save() const {
    return Saved{report_, detail_};
}

void EmployeeResults::restore(Saved saved) {
    report_ = std::move(saved.report);
    detail_ = std::move(saved.detail);
    // The index is not part of the saved state and must be rebuilt for the restored rows.
    reindex();
}

// Sends deletions and changes first, then the new rows. It opens no transaction itself, and it
// neither clears the marks nor records new rowids, so a second call would insert the new rows
// again.
void EmployeeResults::write() {
    for (const Report& r : report_) {
        if (!r.rowid) continue;
        // Deletion goes first: a row both changed and deleted needs no UPDATE.
        if (r.deleted)
            temp_.ExecuteOnRow("DELETE FROM ProjectionReport WHERE rowid = ?", *r.rowid);
        else if (r.changed)
            temp_.ExecuteOnRow(
                "UPDATE ProjectionReport SET Tbl = ?, Total = ?, Taxable = ?, ExtraText = ? "
                "WHERE rowid = ?",
                r.row.Tbl, nullable(r.row.Total), nullable(r.row.Taxable),
                r.row.ExtraText ? vb::Variant(*r.row.ExtraText) : vb::Variant(vb::null), *r.rowid);
    }
    // T and x are the only fields of a stored detail row that lowerRows changes, so the months are
    // not written again.
    for (const Detail& d : detail_)
        if (d.rowid && d.changed)
            temp_.ExecuteOnRow("UPDATE ProjDetail SET T = ?, x = ? WHERE rowid = ?",
                               nullable(d.row.T), nullable(d.row.X), *d.rowid);
    // The new rows, several to a statement.
    db::RowInserter addReport(
        temp_, "INSERT INTO ProjectionReport (Tbl, Total, Taxable, EmpId, ExtraText)", 5);
    // Inserted in list order, so that a later load by rowid finds the same first row for each
    // code.
    for (const Report& r : report_)
        if (!r.rowid && !r.deleted)
            addReport.Add(
                {r.row.Tbl, r.row.Total, r.row.Taxable, empId_, textOrNull(r.row.ExtraText)});
    // Sends the rows still waiting for a full statement.
    addReport.Flush();
    db::RowInserter addDetail(temp_, detailInsertHead(), kDetailColumnCount);
    for (const Detail& d : detail_)
        if (!d.rowid && !d.deleted) addDetail.Add(detailValues(empId_, d.row));
    addDetail.Flush();
}

// ------------------------------------------------------------ in memory

ResultsInMemory::ResultsInMemory(EmployeeResults& results) : outer_(current) {
    // The previous results are remembered so that such objects can be nested. Neither this nor the
    // destructor writes anything; the owner of the results must call write().
    current = &results;
}

ResultsInMemory::~ResultsInMemory() {
    current = outer_;
}

void WithResults(const std::string& empId, const std::function<void(EmployeeResults&)>& work) {
    // The changes stay in memory here, and later calls for the same employee see them before they
    // are stored.
    if (current && vb::EqualsIgnoreCase(current->empId(), empId)) {
        work(*current);
        return;
    }
    EmployeeResults own(handedDatabase(HostDatabase::Temp), empId, false);
    work(own);
    // Not reached when `work` throws, so the tables stay as they were. Work that only reads leaves
    // no marks, and nothing is written.
    own.write();
}

void AsOneUnit(const std::string& empId, const std::function<void()>& work) {
    if (current && vb::EqualsIgnoreCase(current->empId(), empId)) {
        // Only this employee's rows in memory are put back on failure; whatever else `work`
        // changed, such as other tables, stays changed.
        EmployeeResults::Saved saved = current->save();
        try {
            work();
        } catch (...) {
            current->restore(std::move(saved));
            throw;
        }
        return;
    }
    db::Database& temp = *context().TempDatabase;
    temp.BeginTrans();
    try {
        work();
        // Inside the try, so a failing commit is rolled back too.
        temp.CommitTrans();
    } catch (...) {
        temp.Rollback();
        throw;
    }
}

// ------------------------------------------------------------ the routines

void UpdateToProjection(std::string headCode, double total, double taxable,
                        const std::string& extraText, const std::string& empId, bool updateMode) {
    // The step reported with a trapped error. The lambda captures it by reference, so its 30 and
    // 40 reach the handler.
    int line = 10;
    try {
        // A code such as [Q12] is stored as 12.
        for (const char* c : {"[", "]", "Q"}) headCode = vb::Replace(headCode, c, "");
        line = 20;
        WithResults(empId, [&](EmployeeResults& results) {
            line = 30;
            // In update mode a code without a row falls through and is added.
            if (updateMode && results.updateFirstReport(headCode, total, taxable, extraText))
                return;
            line = 40;
            results.addReport(ReportRow{headCode, total, taxable, extraText});
        });
    } catch (const std::exception& e) {
        // The error is shown and not passed on, so the caller continues without knowing that the
        // row was not stored.
        showTrappedError(e, TrapSite{.procedure = "UpdateToProjection", .module = "Module2"}, line);
    }
}

void UpdateToProjDetail(const std::string& empId, const MonthAmounts& amounts, double total,
                        double taxable, const MonthFlags& flags, const std::string& headCode,
                        const std::string& description, const std::string& groupText,
                        bool singleUpdate, db::Database& database) {
    DetailRow row{amounts, flags, total, taxable, headCode, description, groupText, singleUpdate};
    // The rows in memory mirror the temp database only, so another database gets its row at once.
    // Errors rise from this routine, unlike UpdateToProjection.
    if (!isTempDatabase(database)) {
        db::RowInserter insert(database, detailInsertHead(), kDetailColumnCount);
        insert.Add(detailValues(empId, row));
        insert.Flush();
        return;
    }
    WithResults(empId, [&](EmployeeResults& results) { results.addDetail(std::move(row)); });
}

// Returns the taxable amount, or an empty Variant when there is no row or an error was shown; that
// tells a missing row from one with 0.
vb::Variant GetValueFromTblOfDB(const std::string& headCode, double& total, double& taxable,
                                const std::string& empId, db::Database& database) {
    total = 0;
    taxable = 0;
    try {
        if (!isTempDatabase(database)) {
            auto rs = database.OpenRecordset(kReportRowsOfCodeSql, headCode, empId);
            if (rs.Eof()) return {};
            total = NZ(rs["Total"], 0).toDouble();
            taxable = NZ(rs["Taxable"], 0).toDouble();
            return taxable;
        }
        // The return inside the lambda leaves only the lambda, so the outcome has to be carried
        // out in this flag.
        bool found = false;
        WithResults(empId, [&](EmployeeResults& results) {
            const ReportRow* row = results.firstReport(headCode);
            if (!row) return;
            found = true;
            total = nullAs0(row->Total);
            taxable = nullAs0(row->Taxable);
        });
        if (!found) return {};
        return taxable;
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "GetValueFromTbl", .module = "Module2"}, 10);
        return {};
    }
}

vb::Variant GetValueFromTbl(const std::string& headCode, double& total, double& taxable,
                            const std::string& empId) {
    return GetValueFromTblOfDB(headCode, total, taxable, empId, *context().TempDatabase);
}

// Gives 0 for a missing row as well; use GetValueFromTbl where the difference matters.
double TaxableOf(const std::string& headCode, const std::string& empId) {
    double total = 0, taxable = 0;
    GetValueFromTbl(headCode, total, taxable, empId);
    return taxable;
}

std::optional<ReportRow> FirstResult(const std::string& empId, const std::string& headCode) {
    std::optional<ReportRow> first;
    WithResults(empId, [&](EmployeeResults& results) {
        // Copied, because the row can belong to results that exist only during the WithResults
        // call.
        if (const ReportRow* row = results.firstReport(headCode)) first = *row;
    });
    return first;
}

// Unless the employee's results are current, each call loads all his rows again, so repeated sums
// are best taken under a ResultsInMemory.
ResultSums SumOfResults(const std::string& empId, const std::string& pattern,
                        const std::string& except) {
    ResultSums sums;
    WithResults(empId,
                [&](EmployeeResults& results) { sums = results.sumOfReports(pattern, except); });
    return sums;
}

ResultSums SumOfCodes(const std::string& empId, const std::vector<std::string>& codes) {
    ResultSums sums;
    WithResults(empId, [&](EmployeeResults& results) { sums = results.sumOfReports(codes); });
    return sums;
}

}  // namespace tds
