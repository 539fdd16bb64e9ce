#include "projection/projection_master.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/run_watch.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/db/key_pages.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "projection/heads_cache.h"
#include "projection/temp_transaction.h"

namespace tds {
namespace {

// Deletes the master's rows `where` selects. Where the Temp DB refuses that
// or sets a row aside, they are deleted employee by employee, so that each
// refusal is noted for the run with whose rows it kept.
void deleteMasterRows(db::Database& temp, const std::string& where,
                      const std::vector<vb::Variant>& params) {
    try {
        temp.ExecuteWith("DELETE FROM ProjectionMaster" + where, params);
        return;
    } catch (const db::StatementError&) {
        temp.CheckTransaction();
    }
    std::vector<vb::Variant> ids;
    {
        db::Recordset rs =
            temp.OpenRecordsetWith("SELECT DISTINCT EmpId FROM ProjectionMaster" + where, params);
        for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs["EmpId"]);
    }
    for (const vb::Variant& id : ids) {
        const RunPlace place(id.isNull() ? "" : id.toString());
        try {
            if (id.isNull())
                temp.Execute("DELETE FROM ProjectionMaster WHERE EmpId Is Null");
            else
                temp.Execute("DELETE FROM ProjectionMaster WHERE EmpId = ?", id);
        } catch (const db::StatementError& e) {
            temp.CheckTransaction();
            if (!noteRunFailure(e)) throw;
        }
    }
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// Ids and head codes compare without regard to case, as the database does.
std::string key(const std::string& text) {
    return vb::UCase(text);
}

std::string underscored(std::string code) {
    for (char& c : code)
        if (c == '-') c = '_';
    return code;
}

bool cancelled() {
    return context().ProjectionCancelled;
}

struct MonthRange {
    long first = 0;  // YYYYMM
    long last = 0;
};

MonthRange monthRange(const Context& ctx) {
    const std::string& ay = ctx.AssessmentYear;
    if (ay.size() < 8) throw vb::VbError(vb::kTypeMismatch);
    const long startYear = static_cast<long>(vb::Val(ay.substr(0, 4))) - 1;
    const long endYear = static_cast<long>(vb::Val(ay.substr(4, 4))) - 1;
    return ctx.TdsMarchToFebSetting ? MonthRange{startYear * 100 + 3, endYear * 100 + 2}
                                    : MonthRange{startYear * 100 + 4, endYear * 100 + 3};
}

// The payroll is read in passes over ranges of employee ids, one page of
// the ids of the Temp DB's Employee each (db::KeyPages; the ranges cover
// every id, those missing from Employee too): a pass reads every month for
// its employees and then analyses them, so what later months change on a row
// is held in memory for one pass only, whatever the size of the payroll. An
// employer of less than a page is read in one pass, month by month.
using IdRange = db::KeyRange;

// Bills raised in one month per (employee, head), both keys in capitals, for
// the employees of `range`. Each bill is read by the run's one rule for the
// host's amounts (StoredAmount), not summed by the database, which would read
// a text by its leading digits.
using MonthBills = std::map<std::pair<std::string, std::string>, double>;

MonthBills billsOfMonth(db::Database& company, int year, int month, const IdRange& range) {
    MonthBills bills;
    const vb::Date from = vb::DateSerial(year, month, 1);
    const vb::Date to = vb::DateSerial(year, month + 1, 1);
    std::vector<vb::Variant> values = {vb::Variant(from), vb::Variant(to)};
    for (auto& v : range.parameters()) values.push_back(std::move(v));
    const std::string employees = range.whole() ? "" : " AND " + range.condition("EmpId");
    company.ForEachRowWith(
        "SELECT EmpId, EarningHead, BillsRaised FROM Reimbursements "
        "WHERE DateOfPayment >= ? AND DateOfPayment < ?" +
            employees,
        values, [&](const db::RowView& row) {
            if (row.IsNull(0) || row.IsNull(1)) return;
            const RunPlace place(row.Text(0), year * 100L + month);
            bills[{key(row.Text(0)), key(row.Value(1).toString())}] +=
                StoredAmount(row.Value(2), company, "Reimbursements", "BillsRaised");
        });
    return bills;
}

// The head behind a payroll column: without a leading "D" (deduction columns).
std::string headOfColumn(const std::string& column) {
    return (!column.empty() && (column[0] == 'D' || column[0] == 'd')) ? column.substr(1) : column;
}

// A text in capitals as the database's case-blind comparison folds it
// (the letters A to Z only).
std::string foldedAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The ids of a host filter that is a plain list of employees,
// " where EmpId in ('E1','E2')" (any case, any spacing), folded as the
// database compares them; nothing for a filter of any other form.
std::optional<std::unordered_set<std::string>> idsOfListFilter(const std::string& filter) {
    std::size_t at = 0;
    auto blanks = [&] {
        while (at < filter.size() && (filter[at] == ' ' || filter[at] == '\t' ||
                                      filter[at] == '\r' || filter[at] == '\n'))
            ++at;
    };
    auto word = [&](std::string_view w) {
        blanks();
        if (filter.size() - at < w.size() || foldedAscii(filter.substr(at, w.size())) != w)
            return false;
        at += w.size();
        // A word ends where no letter, digit or underscore follows.
        return at == filter.size() ||
               !(std::isalnum(static_cast<unsigned char>(filter[at])) || filter[at] == '_');
    };
    auto mark = [&](char c) {
        blanks();
        if (at >= filter.size() || filter[at] != c) return false;
        ++at;
        return true;
    };
    if (!word("WHERE")) return std::nullopt;
    blanks();
    const bool bracketed = mark('[');
    if (!word("EMPID") || (bracketed && !mark(']')) || !word("IN") || !mark('('))
        return std::nullopt;
    std::unordered_set<std::string> ids;
    do {
        if (!mark('\'')) return std::nullopt;
        std::string id;
        for (;;) {
            if (at >= filter.size()) return std::nullopt;
            if (filter[at] == '\'') {
                if (at + 1 < filter.size() && filter[at + 1] == '\'') {
                    id += '\'';
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            id += filter[at++];
        }
        ids.insert(foldedAscii(std::move(id)));
    } while (mark(','));
    if (!mark(')')) return std::nullopt;
    blanks();
    if (at != filter.size()) return std::nullopt;
    return ids;
}

long countOf(db::Database& database, const std::string& sql) {
    auto rs = database.OpenRecordset(sql);
    return rs.Eof() ? 0 : static_cast<long>(NZAmount(rs["N"]));
}

// One build of the master: the months of the year, the used heads, and the
// rows of the current pass.
//
// A pass first reads its months (with their captions) into memory, then
// analyses its employees (with theirs), and only then writes each row once,
// with its final months, in the order the rows were first met. A row the
// Temp DB refuses ends that: the pass's rows are taken back and written again
// as the payroll was met, each row inserted when it is first met and then
// given its months, so that every refusal is noted for the run (core/
// run_watch.h) with the employee and the month it happened in. The build
// goes on past a refusal, so that every employee refused is named.
class MasterBuild {
  public:
    MasterBuild(const ProjectionProgress& progress, const MonthRange& range,
                std::vector<const TdsHeadEntry*> used, std::string sumList,
                std::vector<long> months)
        : ctx_(context()),
          temp_(handedDatabase(HostDatabase::Temp)),
          company_(handedDatabase(HostDatabase::Company)),
          progress_(progress),
          range_(range),
          used_(std::move(used)),
          sumList_(std::move(sumList)),
          months_(std::move(months)),
          filter_(payrollFilter()) {
        // Heads whose codes differ only in case share their rows, as the
        // table's key does; each head reads the first column of its name.
        for (size_t i = 0; i < used_.size(); ++i) {
            size_t slot = i, column = i;
            for (size_t j = 0; j < i; ++j) {
                if (slot == i && key(used_[j]->headCode) == key(used_[i]->headCode))
                    slot = slot_[j];
                if (column == i &&
                    key(underscored(used_[j]->headCode)) == key(underscored(used_[i]->headCode)))
                    column = j;
            }
            slot_.push_back(slot);
            column_.push_back(column);
        }
    }

    // Whether the payroll months were read for every employee of them: the
    // host's filter left nobody out.
    bool everyEmployee() const { return filter_.empty(); }

    void run() {
        // 4. The reimbursement heads, and which payroll columns of each head
        // are one.
        auto rs =
            company_.OpenRecordset("SELECT EarningHead FROM HeadAlias WHERE reimbursement <> 0");
        for (; !rs.Eof(); rs.MoveNext())
            if (!rs["EarningHead"].isNull())
                reimbursementHeads_.insert(key(rs["EarningHead"].toString()));
        for (const TdsHeadEntry* entry : used_) {
            std::vector<std::string> billed;
            for (const auto& column : entry->columns) {
                const std::string head = key(headOfColumn(column));
                if (reimbursementHeads_.count(head)) billed.push_back(head);
            }
            billedHeads_.push_back(std::move(billed));
        }
        if (months_.empty()) return;

        // 5 and 6, pass by pass.
        db::KeyPages ids(temp_, "Employee", "EmpId");
        std::optional<IdRange> range;
        while (!stop_ && (range = ids.nextRange())) {
            pass_ = Pass{};
            try {
                for (long month : months_) {
                    if (stop_) break;
                    readMonth(month, *range);
                }
                analyse(*range);
            } catch (...) {
                // A failing statement ends the build; the rows of what was
                // read so far are written first, as they stood then.
                try {
                    write(*range);
                } catch (...) {
                }
                throw;
            }
            write(*range);
        }
    }

  private:
    // What a pass read of one employee in one month: per head, the amount
    // and the bills, for the heads handled before a cancel.
    struct EmployeeMonth {
        std::string empId;
        bool regularRun = false;
        std::vector<double> amounts, billed;
    };
    struct MonthRead {
        long month = 0;
        std::vector<EmployeeMonth> employees;
    };
    // The rows of an employee after the analysis: the month up to which he
    // is projected and the standing monthly amounts of his pay heads.
    struct Analysis {
        std::string empKey;
        long tillMonth = 3;
        std::map<std::string, double> structure;
    };
    // One row of the master as it will be written.
    struct Row {
        std::string empId;
        const TdsHeadEntry* entry = nullptr;
        int fromMonth = 0, toMonth = 0;
        std::optional<int> tillMonth;
        double masterValue = 0;
        std::map<int, std::pair<double, double>> months;  // month -> amount, bills
    };
    struct Pass {
        std::vector<MonthRead> reads;
        std::vector<Analysis> analyses;
        std::vector<Row> rows;
        // The rows by employee (in capitals) and head slot.
        std::unordered_map<std::string, std::vector<int>> rowOf;
    };

    static std::string payMaster(long month) { return "PayMaster" + std::to_string(month); }

    // The employees of a month, for its captions: counted when the month is
    // first read.
    long monthCount(long month) {
        auto known = monthCount_.find(month);
        if (known != monthCount_.end()) return known->second;
        return monthCount_[month] =
                   countOf(temp_, "SELECT Count(*) AS N FROM (" + employeesOfMonth(month) + ")");
    }

    std::string employeesOfMonth(long month) const {
        const std::string table = payMaster(month);
        return "SELECT DISTINCT " + table + ".EmpId FROM " + table + FilterForTable(filter_, table);
    }

    // The employees the analysis reaches, for its captions: those of every
    // month that the Temp DB's Employee holds, counted when the first pass
    // has read its months.
    long analysisCount() {
        if (analysisCount_ < 0) {
            std::string everyMonth;
            for (long month : months_)
                everyMonth += (everyMonth.empty() ? "" : " UNION ") + employeesOfMonth(month);
            analysisCount_ = countOf(temp_,
                                     "SELECT Count(*) AS N FROM (SELECT DISTINCT EmpId, "
                                     "RetirementDate FROM Employee WHERE EmpId IN (" +
                                         everyMonth + "))");
        }
        return analysisCount_;
    }

    void readMonth(long month, const IdRange& range) {
        const int mm = static_cast<int>(month % 100);
        const int yyyy = static_cast<int>(month / 100);
        const std::string monthCaption = "Preparing Month " +
                                         std::string(kMonthNames[(mm + 11) % 12]) + " " +
                                         std::to_string(yyyy);
        ReportProgress(progress_, monthCaption);

        const std::string payMasterTable = payMaster(month);
        const std::string payDetails = "PayDetails" + std::to_string(month);
        const std::string source = range.whole()
                                       ? payMasterTable
                                       : "(SELECT * FROM " + payMasterTable + " WHERE " +
                                             range.condition("EmpId") + ") AS " + payMasterTable;
        // The month's sums, read whole before the captions run.
        struct Sums {
            std::string empId;
            bool regularRun;
            std::vector<double> columns;
        };
        std::vector<Sums> sums;
        temp_.ForEachRowWith("SELECT " + payMasterTable + ".EmpId, Sum(IIf(UCase(" + payDetails +
                                 ".PayCode)='P',1,0)) AS FirstPayCode" + sumList_ + " FROM " +
                                 source + " LEFT JOIN " + payDetails + " ON " + payMasterTable +
                                 ".EmpId = " + payDetails + ".EmpId" +
                                 FilterForTable(filter_, payMasterTable) + " GROUP BY " +
                                 payMasterTable + ".EmpId ORDER BY " + payMasterTable + ".EmpId",
                             range.parameters(), [&](const db::RowView& row) {
                                 Sums s{row.Value(0).toString(), row.Number(1) > 0, {}};
                                 s.columns.reserve(used_.size());
                                 for (size_t i = 0; i < used_.size(); ++i)
                                     s.columns.push_back(row.Number(2 + i));
                                 sums.push_back(std::move(s));
                             });
        const auto written = amountsWrittenAsText(month, source, range);
        for (Sums& s : sums) {
            auto found = written.find(key(s.empId));
            if (found == written.end()) continue;
            for (size_t i = 0; i < used_.size(); ++i) {
                s.columns[i] += found->second[i];
                // An infinite amount, named for the run, counts nothing.
                if (!std::isfinite(s.columns[i])) s.columns[i] = 0;
            }
        }
        const std::string count = std::to_string(monthCount(month));
        const MonthBills bills =
            reimbursementHeads_.empty() ? MonthBills{} : billsOfMonth(company_, yyyy, mm, range);

        MonthRead& read = pass_.reads.emplace_back();
        read.month = month;
        long& n = monthPosition_[month];
        for (const Sums& s : sums) {
            if (stop_) break;
            ++n;
            ReportProgress(progress_,
                           monthCaption + ": Employee " + std::to_string(n) + "/" + count);
            EmployeeMonth& e = read.employees.emplace_back();
            e.empId = s.empId;
            e.regularRun = s.regularRun;
            const std::string empKey = key(s.empId);
            for (size_t i = 0; i < used_.size(); ++i) {
                // Bills of the head's reimbursement heads in this month.
                double billed = 0;
                for (const std::string& head : billedHeads_[i]) {
                    auto found = bills.find({empKey, head});
                    if (found != bills.end()) billed += found->second;
                }
                e.amounts.push_back(s.columns[column_[i]]);
                e.billed.push_back(billed);
                if (cancelled()) {
                    stop_ = true;
                    break;
                }
            }
            if (cancelled()) stop_ = true;
        }
    }

    // The payroll columns the used heads sum, each once.
    std::vector<std::string> payrollColumns() const {
        std::vector<std::string> columns;
        for (const TdsHeadEntry* entry : used_)
            for (const std::string& column : entry->columns)
                if (std::none_of(columns.begin(), columns.end(), [&](const std::string& c) {
                        return vb::EqualsIgnoreCase(c, column);
                    }))
                    columns.push_back(column);
        return columns;
    }

    // The month's sums read an amount stored as a text by its leading digits
    // ("29,280" as 29, "Rs 29280" as 0), and one stored as a number no salary
    // table holds (infinite, or kAmountBound or more) as it is. Each such
    // amount is read here by the run's one rule for the host's amounts
    // (StoredAmount): a number as a person writes it counts whole, by what it
    // adds to its heads' sums (per employee, in capitals, and used head), and
    // any other text or number is named for the run with its employee, month,
    // table and column.
    std::unordered_map<std::string, std::vector<double>> amountsWrittenAsText(
        long month, const std::string& source, const IdRange& range) {
        const std::vector<std::string> columns = payrollColumns();
        std::unordered_map<std::string, std::vector<double>> added;
        if (columns.empty()) return added;
        const std::string payMasterTable = payMaster(month);
        const std::string payDetails = "PayDetails" + std::to_string(month);
        static const std::string kBoundText = vb::NumberText(kAmountBound);
        std::string cells, anyText, read;
        for (size_t k = 0; k < columns.size(); ++k) {
            const std::string v = "V" + std::to_string(k);
            cells += ", [" + columns[k] + "] AS " + v;
            anyText += std::string(k ? " OR " : "") + "typeof(" + v + ") = 'text' OR Abs(" + v +
                       ") >= " + kBoundText;
            read += ", typeof(" + v + "), " + v + ", " + v + " + 0";
        }
        const std::vector<std::string> detailColumns = temp_.TableDefs().Fields(payDetails);
        auto tableOf = [&](const std::string& column) {
            return std::any_of(
                       detailColumns.begin(), detailColumns.end(),
                       [&](const std::string& c) { return vb::EqualsIgnoreCase(c, column); })
                       ? payDetails
                       : payMasterTable;
        };
        temp_.ForEachRowWith(
            "SELECT Cells.EmpId" + read + " FROM (SELECT " + payMasterTable + ".EmpId" + cells +
                " FROM " + source + " LEFT JOIN " + payDetails + " ON " + payMasterTable +
                ".EmpId = " + payDetails + ".EmpId" + FilterForTable(filter_, payMasterTable) +
                ") AS Cells WHERE " + anyText,
            range.parameters(), [&](const db::RowView& row) {
                const std::string empId = row.Text(0);
                const RunPlace place(empId, month);
                // Per column: whether it holds nothing, and what reading it
                // whole adds to what the sum read of it.
                std::vector<bool> none(columns.size());
                std::vector<double> more(columns.size());
                for (size_t k = 0; k < columns.size(); ++k) {
                    const int at = 1 + 3 * static_cast<int>(k);
                    const std::string type = row.Text(at);
                    none[k] = type == "null";
                    if (!none[k])
                        more[k] = StoredAmount(row.Value(at + 1), temp_, tableOf(columns[k]),
                                               columns[k]) -
                                  row.Number(at + 2);
                }
                std::vector<double>& own = added[key(empId)];
                own.resize(used_.size());
                for (size_t i = 0; i < used_.size(); ++i) {
                    double extra = 0;
                    bool counted = true;  // a column holding nothing leaves the row out
                    for (const std::string& column : used_[i]->columns) {
                        const size_t k = static_cast<size_t>(
                            std::find_if(columns.begin(), columns.end(),
                                         [&](const std::string& c) {
                                             return vb::EqualsIgnoreCase(c, column);
                                         }) -
                            columns.begin());
                        counted = counted && !none[k];
                        extra += more[k];
                    }
                    if (counted) own[i] += extra;
                }
            });
        return added;
    }

    // 6. The month up to which each employee of the pass is projected and the
    // value projected.
    void analyse(const IdRange& range) {
        // Each employee's pay heads, the first row of each head counting.
        std::unordered_map<std::string, std::map<std::string, double>> structures;
        temp_.ForEachRowWith(
            "SELECT Empid, EarningHead, Amount FROM SalaryStructureDefault" +
                (range.whole() ? "" : " WHERE " + range.condition("Empid")) +
                " ORDER BY Empid, rowid",
            range.parameters(), [&](const db::RowView& row) {
                if (row.IsNull(1)) return;
                const RunPlace place(row.Text(0));
                structures[key(row.Text(0))].emplace(
                    key(row.Value(1).toString()),
                    StoredAmount(row.Value(2), temp_, "SalaryStructureDefault", "Amount"));
            });
        // The employees of the pass that the Temp DB's Employee holds, each
        // with every retirement date given him.
        std::vector<std::pair<std::string, vb::Variant>> employees;
        temp_.ForEachRowWith("SELECT EmpId, RetirementDate FROM Employee" +
                                 (range.whole() ? "" : " WHERE " + range.condition("EmpId")) +
                                 " ORDER BY EmpId, rowid",
                             range.parameters(), [&](const db::RowView& row) {
                                 if (row.IsNull(0)) return;
                                 employees.emplace_back(key(row.Text(0)), row.Value(1));
                             });
        // Those met in a month of the pass have rows.
        std::unordered_set<std::string> met;
        for (const MonthRead& read : pass_.reads)
            for (const EmployeeMonth& e : read.employees) met.insert(key(e.empId));
        const std::string count = std::to_string(analysisCount());
        std::set<std::pair<std::string, std::string>> seen;
        for (const auto& [empKey, retirement] : employees) {
            if (!met.count(empKey)) continue;  // no row of his
            if (!seen.insert({empKey, retirement.isNull() ? "" : "D" + retirement.toString()})
                     .second)
                continue;
            ++analysed_;
            ReportProgress(progress_, "Analyzing " + std::to_string(analysed_) + "/" + count);
            Analysis a;
            a.empKey = empKey;
            if (retirement.isDate()) {
                const vb::Date d = retirement.toDate();
                const long r = vb::Year(d) * 100L + vb::Month(d);
                if (r < range_.first)
                    a.tillMonth = 0;
                else if (r <= range_.last)
                    a.tillMonth = vb::Month(d);
            }
            if (auto found = structures.find(empKey); found != structures.end())
                a.structure = found->second;
            pass_.analyses.push_back(std::move(a));
            if (cancelled()) {
                stop_ = true;
                break;
            }
        }
    }

    // The pass's rows from what it read and analysed; nothing is written here.
    void buildRows() {
        pass_.rows.clear();
        pass_.rowOf.clear();
        for (const MonthRead& read : pass_.reads) {
            const int mm = static_cast<int>(read.month % 100);
            for (const EmployeeMonth& e : read.employees) {
                std::vector<int>& rows = pass_.rowOf[key(e.empId)];
                rows.resize(used_.size(), -1);
                for (size_t i = 0; i < e.amounts.size(); ++i) {
                    const TdsHeadEntry* entry = used_[i];
                    const double amount = e.amounts[i], billed = e.billed[i];
                    int& at = rows[slot_[i]];
                    if (at < 0) {
                        Row row;
                        row.empId = e.empId;
                        row.entry = entry;
                        row.fromMonth = row.toMonth = mm;
                        row.masterValue = amount;
                        row.months[mm] = {amount, billed};
                        at = static_cast<int>(pass_.rows.size());
                        pass_.rows.push_back(std::move(row));
                    } else {
                        Row& row = pass_.rows[static_cast<size_t>(at)];
                        row.months[mm] = {amount, billed};
                        if (entry->repeatLastMonth == "1") row.masterValue = amount;
                        if (e.regularRun) row.toMonth = mm;
                    }
                }
            }
        }
        // The analysis, on the rows there are.
        for (const Analysis& a : pass_.analyses) {
            auto found = pass_.rowOf.find(a.empKey);
            if (found == pass_.rowOf.end()) continue;
            for (size_t i = 0; i < used_.size(); ++i) {
                const int at = found->second.empty() ? -1 : found->second[slot_[i]];
                if (at < 0) continue;
                Row& row = pass_.rows[static_cast<size_t>(at)];
                const TdsHeadEntry* entry = used_[i];
                double amount = 0;
                for (const auto& column : entry->columns) {
                    auto standing = a.structure.find(key(headOfColumn(column)));
                    if (standing != a.structure.end()) amount += standing->second;
                }
                if (a.tillMonth == 0) {
                    // Left before the year began: nothing of his is projected.
                    row.masterValue = 0;
                    row.tillMonth = 0;
                } else if (entry->repeatLastMonth == "1") {
                    row.tillMonth = static_cast<int>(a.tillMonth);
                } else {
                    row.masterValue = amount;
                    row.tillMonth = static_cast<int>(a.tillMonth);
                }
            }
        }
    }

    // The payroll month (YYYYMM) of the calendar month `mm` in the build.
    long payrollMonth(int mm) const {
        for (long month : months_)
            if (month % 100 == mm) return month;
        return 0;
    }

    // Writes one row of the pass alone, whole, by the statement that wrote
    // the pass's rows together. A row the Temp DB refuses or sets aside is
    // noted for the run and is not written another way (a trigger that
    // watches whole rows would let its parts through): the months named are
    // those the Temp DB refuses the row with alone, else every month it holds.
    void writeAlone(db::Statement& insert, const Row& row) {
        try {
            insert.Run(rowValues(row));
            return;
        } catch (const vb::VbError& refused) {
            // A write the disk refused is no refused row: the run ends.
            temp_.CheckTransaction();
            std::vector<long> months = monthsRefusedAlone(insert, row);
            if (months.empty())
                for (const auto& month : row.months) months.push_back(payrollMonth(month.first));
            for (long month : months) {
                const RunPlace place(row.empId, month);
                noteRunFailure(refused);
            }
        }
    }

    // The payroll months of a refused row the Temp DB refuses with that
    // month's amounts alone, each tried and taken back.
    std::vector<long> monthsRefusedAlone(db::Statement& insert, const Row& row) {
        std::vector<long> months;
        for (const auto& month : row.months) {
            bool refused = false;
            temp_.BeginTrans();
            try {
                insert.Run(rowValues(row, month.first));
            } catch (const vb::VbError&) {
                refused = true;
            }
            temp_.Rollback();
            temp_.CheckTransaction();
            if (refused) months.push_back(payrollMonth(month.first));
        }
        return months;
    }

    // The values of the row's statement: the fixed columns, then each month
    // and its bills (Null for a month not read; with `onlyMonth` only that one).
    std::vector<db::Param> rowValues(const Row& row, int onlyMonth = 0) const {
        std::vector<db::Param> values = {row.empId,
                                         row.entry->headCode,
                                         row.entry->group,
                                         row.entry->description,
                                         row.fromMonth,
                                         row.toMonth,
                                         row.entry->singleUpdate == "1",
                                         row.masterValue,
                                         row.tillMonth ? db::Param(*row.tillMonth) : db::Param()};
        for (int m = 1; m <= 12; ++m) {
            auto found = row.months.find(m);
            if (found == row.months.end() || (onlyMonth && m != onlyMonth)) {
                values.emplace_back();
                values.emplace_back();
            } else {
                values.emplace_back(found->second.first);
                values.emplace_back(found->second.second);
            }
        }
        return values;
    }

    // The row's columns: the fixed ones, then each month and its bills.
    static constexpr int kInsertColumns = 9 + 2 * 12;
    static std::string insertHead() {
        std::string columns =
            "EmpId, TblName, GroupText, Description, FromMonth, ToMonth, IsSingleUpdate, "
            "MasterValue, TillMonth";
        for (int m = 1; m <= 12; ++m)
            columns += ", [" + std::to_string(m) + "], [" + std::to_string(m) + "E]";
        return "INSERT INTO ProjectionMaster (" + columns + ")";
    }
    static const std::string& insertSql() {
        static const std::string sql =
            insertHead() + " VALUES (" + db::Placeholders(kInsertColumns) + ")";
        return sql;
    }

    // Writes the pass's rows, each once with its final months, several to a
    // statement. Where the Temp DB refuses or sets aside any of them, the
    // pass's rows are taken back and written one by one, whole as before,
    // so that each refusal is noted with its employee and months.
    void write(const IdRange& range) {
        buildRows();
        bool refused = false;
        try {
            db::RowInserter rows(temp_, insertHead(), kInsertColumns);
            long written = 0;
            for (const Row& row : pass_.rows) written += rows.Add(rowValues(row));
            written += rows.Flush();
            refused = written != static_cast<long>(pass_.rows.size());
        } catch (const vb::VbError&) {
            temp_.CheckTransaction();
            refused = true;
        }
        if (!refused) return;
        // Taken back and written again one row at a time, each whole.
        deleteMasterRows(temp_, range.whole() ? "" : " WHERE " + range.condition("EmpId"),
                         range.parameters());
        db::Statement insert(temp_, insertSql());
        for (const Row& row : pass_.rows) writeAlone(insert, row);
    }

    // The host's filter as the payroll months are read with it. A list of
    // ids that names every employee of every month's payroll excludes no one
    // there: the months are read without it, as fast as with no filter (the
    // desktop's "All Employees" hands over every id). A month that cannot be
    // read keeps the filter, and the read itself reports the fault.
    std::string payrollFilter() const {
        const std::string& filter = ctx_.PassedEmpsFilter;
        if (vb::Trim(filter).empty()) return "";
        const auto ids = idsOfListFilter(filter);
        if (!ids) return filter;
        try {
            for (long month : months_) {
                bool everyone = true;
                temp_.ForEachRow("SELECT DISTINCT EmpId FROM " + payMaster(month), {},
                                 [&](const db::RowView& row) {
                                     everyone = everyone && !row.IsNull(0) &&
                                                ids->count(foldedAscii(row.Text(0))) > 0;
                                 });
                if (!everyone) return filter;
            }
        } catch (const vb::VbError&) {
            return filter;
        }
        return "";
    }

    Context& ctx_;
    db::Database& temp_;
    db::Database& company_;
    const ProjectionProgress& progress_;
    const MonthRange range_;
    const std::vector<const TdsHeadEntry*> used_;
    const std::string sumList_;
    const std::vector<long> months_;
    const std::string filter_;           // the host's filter, where it excludes anyone
    std::vector<size_t> slot_, column_;  // per used head
    std::vector<std::vector<std::string>> billedHeads_;  // per used head
    std::set<std::string> reimbursementHeads_;
    std::map<long, long> monthCount_, monthPosition_;  // employees of a month, read so far
    long analysisCount_ = -1;
    long analysed_ = 0;
    bool stop_ = false;
    Pass pass_;
};

}  // namespace

std::string FilterForTable(const std::string& filter, const std::string& table) {
    if (vb::Trim(filter).empty()) return "";
    return db::replaceJetColumn(filter, "EmpId", table + ".Empid");
}

bool PrepareProjectionMaster(const ProjectionProgress& progress) {
    Context& ctx = context();
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    db::Database& company = handedDatabase(HostDatabase::Company);

    // 1. The month range and the heads with their sums.
    const MonthRange range = monthRange(ctx);
    const TdsHeadsTable heads = GetTDSHeads();
    if (!ctx.TdsHeadsLoaded)
        throw vb::VbError(vb::kSubscriptOutOfRange,
                          "Subscript out of range (the income-tax settings of " +
                              ctx.AssessmentYear + " map no payroll head to a head code)");
    std::vector<const TdsHeadEntry*> used;
    std::string sumList;
    for (const auto& entry : heads) {
        if (!entry.used()) continue;
        used.push_back(&entry);
        sumList += "," + entry.sumExpression;
    }

    // 2. The processed payroll months of the range.
    std::vector<long> months;
    {
        auto rs = company.OpenRecordset(
            "SELECT DISTINCT Monthval FROM PayrollData WHERE Monthval BETWEEN ? AND ? "
            "ORDER BY Monthval",
            range.first, range.last);
        for (; !rs.Eof(); rs.MoveNext()) months.push_back(rs["Monthval"].toLong());
    }

    CommitOnExit transaction(temp);
    // 3. Start afresh.
    deleteMasterRows(temp, "", {});
    MasterBuild build(progress, range, std::move(used), std::move(sumList), std::move(months));
    build.run();

    // 7. Done.
    ReportProgress(progress, "");
    return build.everyEmployee();
}

void ShiftProjectionMasterMarchToFeb() {
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    // Every column of the master, unshifted and shifted.
    std::string columns;
    std::string shifted;
    auto add = [&](const std::string& target, const std::string& source) {
        columns += (columns.empty() ? "[" : ", [") + target + "]";
        shifted += (shifted.empty() ? "[" : ", [") + source + "]";
    };
    for (const char* fixed :
         {"TblName", "Description", "GroupText", "T", "X", "IsSingleUpdate", "EmpId",
          "TotalProjected", "TotalActual", "TotalExemption", "MasterValue", "FromMonth", "ToMonth",
          "TillMonth", "IsReimbursement"})
        add(fixed, fixed);
    for (const char* suffix : {"", "A", "E", "Acc"})
        for (int m = 1; m <= 12; ++m)
            add(std::to_string(m) + suffix, std::to_string(m == 1 ? 12 : m - 1) + suffix);
    inRunTransaction(temp, [&] {
        temp.Execute("DELETE FROM tempProjectionMaster");
        temp.Execute("INSERT INTO tempProjectionMaster (" + columns + ") SELECT " + columns +
                     " FROM ProjectionMaster");
        temp.Execute("DELETE FROM ProjectionMaster");
        temp.Execute("INSERT INTO ProjectionMaster (" + columns + ") SELECT " + shifted +
                     " FROM tempProjectionMaster");
        temp.Execute(
            "UPDATE ProjectionMaster SET FromMonth = FromMonth + 1, ToMonth = ToMonth + 1");
    });
}

long GetLastPayrollMonth(db::Database& database) {
    auto rs = database.OpenRecordset("SELECT Max(Val(Monthval)) AS LastMonth FROM PayrollData");
    if (rs.Eof() || rs["LastMonth"].isNull()) return 200001;
    return static_cast<long>(rs["LastMonth"].toDouble());
}

bool PayrollMonthExists(const std::string& yyyymm) {
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    auto rs = temp.OpenRecordset("SELECT Monthval FROM PayrollData WHERE Val(Monthval) = ?",
                                 vb::Val(yyyymm));
    return !rs.Eof();
}

}  // namespace tds
