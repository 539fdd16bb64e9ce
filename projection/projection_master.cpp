#include "projection/projection_master.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/db/key_pages.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "projection/heads_cache.h"
#include "projection/temp_transaction.h"

namespace tds {
namespace {

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

db::Database& required(const std::shared_ptr<db::Database>& database) {
    if (!database) throw vb::VbError(vb::kObjectNotSet);
    return *database;
}

// Ids and head codes compare without regard to case, as the database does.
std::string key(const std::string& text) {
    return vb::UCase(text);
}

double amountOf(const vb::Variant& v) {
    return (v.isNull() || v.isEmpty()) ? 0.0 : v.toDouble();
}

std::string underscored(std::string code) {
    for (char& c : code)
        if (c == '-') c = '_';
    return code;
}

bool cancelled() {
    return context().ProjectionCancelled;
}

// What the later payroll months change on a row inserted in an earlier
// month: the month's amount and bills, the projected value of a
// repeat-last-month code, the last month with a regular salary. Kept in
// memory and written once per row, so a year of payroll costs one update
// per row instead of one per row and month; the row ends as the month by
// month updates would leave it.
struct LaterMonths {
    std::string empId, headCode;
    std::map<int, std::pair<double, double>> months;  // month -> amount, bills
    std::optional<double> masterValue;
    std::optional<int> toMonth;
};

using Assignments = std::vector<std::pair<std::string, vb::Variant>>;

// Writes what later months changed on the row together with `more`
// assignments (which win over the row's own), in one statement; the row's
// changes are then spent. Nothing is written when there is nothing to set.
void writeRow(db::Database& temp, LaterMonths& row, const Assignments& more = {}) {
    Assignments set;
    for (const auto& [m, amountAndBills] : row.months) {
        set.emplace_back("[" + std::to_string(m) + "]", amountAndBills.first);
        set.emplace_back("[" + std::to_string(m) + "E]", amountAndBills.second);
    }
    auto overridden = [&](const char* column) {
        for (const auto& assignment : more)
            if (assignment.first == column) return true;
        return false;
    };
    if (row.masterValue && !overridden("MasterValue"))
        set.emplace_back("MasterValue", *row.masterValue);
    if (row.toMonth && !overridden("ToMonth")) set.emplace_back("ToMonth", *row.toMonth);
    set.insert(set.end(), more.begin(), more.end());
    row.months.clear();
    row.masterValue.reset();
    row.toMonth.reset();
    if (set.empty()) return;
    std::string sql;
    std::vector<vb::Variant> values;
    for (const auto& [column, value] : set) {
        sql += (sql.empty() ? "" : ", ") + column + " = ?";
        values.push_back(value);
    }
    values.emplace_back(row.empId);
    values.emplace_back(row.headCode);
    temp.ExecuteWith("UPDATE ProjectionMaster SET " + sql + " WHERE EmpId = ? AND TblName = ?",
                     values);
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
// the employees of `range`.
using MonthBills = std::map<std::pair<std::string, std::string>, double>;

MonthBills billsOfMonth(db::Database& company, int year, int month, const IdRange& range) {
    MonthBills bills;
    const vb::Date from = vb::DateSerial(year, month, 1);
    const vb::Date to = vb::DateSerial(year, month + 1, 1);
    std::vector<vb::Variant> values = {vb::Variant(from), vb::Variant(to)};
    for (auto& v : range.parameters()) values.push_back(std::move(v));
    const std::string employees = range.whole() ? "" : " AND " + range.condition("EmpId");
    auto rs = company.OpenRecordsetWith(
        "SELECT EmpId, EarningHead, Sum(BillsRaised) AS Bills FROM Reimbursements "
        "WHERE DateOfPayment >= ? AND DateOfPayment < ?" +
            employees + " GROUP BY EmpId, EarningHead",
        values);
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs["EmpId"].isNull() || rs["EarningHead"].isNull()) continue;
        bills[{key(rs["EmpId"].toString()), key(rs["EarningHead"].toString())}] +=
            amountOf(rs["Bills"]);
    }
    return bills;
}

// The head behind a payroll column: without a leading "D" (deduction columns).
std::string headOfColumn(const std::string& column) {
    return (!column.empty() && (column[0] == 'D' || column[0] == 'd')) ? column.substr(1) : column;
}

long countOf(db::Database& database, const std::string& sql) {
    auto rs = database.OpenRecordset(sql);
    return rs.Eof() ? 0 : static_cast<long>(amountOf(rs["N"]));
}

// One build of the master: the months of the year, the used heads, and the
// rows of the current pass with what later months change on them.
class MasterBuild {
  public:
    MasterBuild(const ProjectionProgress& progress, const MonthRange& range, std::vector<const TdsHeadEntry*> used,
                std::string sumList, std::vector<long> months)
        : ctx_(context()),
          temp_(required(ctx_.TempDatabase)),
          company_(required(ctx_.CompanyDatabase)),
          progress_(progress),
          range_(range),
          used_(std::move(used)),
          sumList_(std::move(sumList)),
          months_(std::move(months)) {}

    void run() {
        // 4. The reimbursement heads.
        auto rs =
            company_.OpenRecordset("SELECT EarningHead FROM HeadAlias WHERE reimbursement = True");
        for (; !rs.Eof(); rs.MoveNext())
            if (!rs["EarningHead"].isNull())
                reimbursementHeads_.insert(key(rs["EarningHead"].toString()));
        if (months_.empty()) return;

        // 5 and 6, pass by pass.
        db::KeyPages ids(temp_, "Employee", "EmpId");
        std::optional<IdRange> range;
        while (!stop_ && (range = ids.nextRange())) {
            try {
                for (long month : months_) {
                    if (stop_) break;
                    if (!refusedMonths_.count(month)) readMonth(month, *range);
                }
                analyse(*range);
            } catch (...) {
                // A failing statement ends the build; what the months read so
                // far changed is written first, as month by month updates
                // would have.
                try {
                    writeLaterMonths();
                } catch (...) {
                }
                throw;
            }
            // The rows of employees the analysis did not reach.
            writeLaterMonths();
        }
    }

  private:
    static std::string payMaster(long month) { return "PayMaster" + std::to_string(month); }

    // The employees of a month, for its captions: counted when the month is
    // first read.
    long monthCount(long month) {
        auto known = monthCount_.find(month);
        if (known != monthCount_.end()) return known->second;
        return monthCount_[month] = countOf(temp_, "SELECT Count(*) AS N FROM (" +
                                                       employeesOfMonth(month) + ")");
    }

    std::string employeesOfMonth(long month) const {
        const std::string table = payMaster(month);
        return "SELECT DISTINCT " + table + ".EmpId FROM " + table +
               FilterForTable(ctx_.PassedEmpsFilter, table);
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
        const std::string yyyymm = std::to_string(month);
        const std::string m = std::to_string(mm);
        const std::string monthCaption =
            "Preparing Month " + std::string(kMonthNames[(mm + 11) % 12]) + " " +
            std::to_string(yyyy);
        ReportProgress(progress_, monthCaption);

        const std::string payMasterTable = payMaster(month);
        const std::string payDetails = "PayDetails" + yyyymm;
        const std::string source =
            range.whole() ? payMasterTable
                          : "(SELECT * FROM " + payMasterTable + " WHERE " +
                                range.condition("EmpId") + ") AS " + payMasterTable;
        auto rows = temp_.OpenRecordsetWith(
            "SELECT " + payMasterTable + ".EmpId, Sum(IIf(UCase(" + payDetails +
                ".PayCode)='P',1,0)) AS FirstPayCode" + sumList_ + " FROM " + source +
                " LEFT JOIN " + payDetails + " ON " + payMasterTable + ".EmpId = " + payDetails +
                ".EmpId" + FilterForTable(ctx_.PassedEmpsFilter, payMasterTable) + " GROUP BY " +
                payMasterTable + ".EmpId ORDER BY " + payMasterTable + ".EmpId",
            range.parameters());
        const std::string count = std::to_string(monthCount(month));
        const MonthBills bills = reimbursementHeads_.empty()
                                     ? MonthBills{}
                                     : billsOfMonth(company_, yyyy, mm, range);

        const std::string insertSql =
            "INSERT INTO ProjectionMaster (EmpId, TblName, GroupText, Description, [" + m +
            "], FromMonth, ToMonth, IsSingleUpdate, MasterValue, [" + m +
            "E]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

        long& n = monthPosition_[month];
        for (; !rows.Eof() && !stop_; rows.MoveNext()) {
            ++n;
            ReportProgress(progress_, monthCaption + ": Employee " + std::to_string(n) + "/" + count);
            const std::string empId = rows["EmpId"].toString();
            const bool regularRun = amountOf(rows["FirstPayCode"]) > 0;
            for (const TdsHeadEntry* entry : used_) {
                // Bills of the code's reimbursement heads in this month.
                double billed = 0;
                for (const auto& column : entry->columns) {
                    const std::string head = key(headOfColumn(column));
                    if (!reimbursementHeads_.count(head)) continue;
                    auto found = bills.find({key(empId), head});
                    if (found != bills.end()) billed += found->second;
                }
                const double amount = amountOf(rows[underscored(entry->headCode)]);
                const auto pair = std::make_pair(key(empId), key(entry->headCode));
                const auto known = inserted_.find(pair);
                if (known == inserted_.end()) {
                    bool added = false;
                    try {
                        temp_.Execute(insertSql, empId, entry->headCode, entry->group,
                                      entry->description, amount, mm, mm,
                                      entry->singleUpdate == "1", amount, billed);
                        added = temp_.RecordsAffected() > 0;
                    } catch (const vb::VbError&) {
                        // A write the disk refused is no refused row.
                        temp_.CheckTransaction();
                        added = false;
                    }
                    if (!added) {
                        ui::MsgBox(kProjectionMasterRepairMessage, ui::vbCritical + ui::vbOKOnly,
                                   ctx_.ApplicationTitle.empty() ? std::string(kApplicationTitle)
                                                                 : ctx_.ApplicationTitle);
                        // The rest of this month is skipped, in this pass and
                        // in those still to come.
                        refusedMonths_.insert(month);
                        return;
                    }
                    inserted_.emplace(pair, later_.size());
                    later_.push_back({empId, entry->headCode, {}, {}, {}});
                } else {
                    LaterMonths& row = later_[known->second];
                    row.months[mm] = {amount, billed};
                    if (entry->repeatLastMonth == "1") row.masterValue = amount;
                    if (regularRun) row.toMonth = mm;
                }
                if (cancelled()) {
                    stop_ = true;
                    break;
                }
            }
            if (cancelled()) stop_ = true;
        }
    }

    // 6. The month up to which each employee of the pass is projected and the
    // value projected, written with what the later months changed on his rows.
    void analyse(const IdRange& range) {
        const std::string employeesOfRange =
            range.whole() ? "" : " WHERE " + range.condition("ProjectionMaster.EmpId");
        auto employees = temp_.OpenRecordsetWith(
            "SELECT DISTINCT ProjectionMaster.EmpId, Employee.RetirementDate FROM ProjectionMaster "
            "INNER JOIN Employee ON ProjectionMaster.EmpId = Employee.EmpId" +
                employeesOfRange,
            range.parameters());
        const std::string count = std::to_string(analysisCount());
        for (; !employees.Eof(); employees.MoveNext()) {
            ++analysed_;
            ReportProgress(progress_, "Analyzing " + std::to_string(analysed_) + "/" + count);
            const std::string empId = employees["EmpId"].toString();
            const vb::Variant retirement = employees["RetirementDate"];
            long tillMonth = 3;
            if (retirement.isDate()) {
                const vb::Date d = retirement.toDate();
                const long r = vb::Year(d) * 100L + vb::Month(d);
                if (r < range_.first)
                    tillMonth = 0;
                else if (r <= range_.last)
                    tillMonth = vb::Month(d);
            }
            // The standing monthly amounts of the employee's pay heads (the
            // first row of each head counts).
            std::map<std::string, double> structure;
            {
                auto rs = temp_.OpenRecordset(
                    "SELECT EarningHead, Amount FROM SalaryStructureDefault WHERE Empid = ?",
                    empId);
                for (; !rs.Eof(); rs.MoveNext())
                    if (!rs["EarningHead"].isNull())
                        structure.emplace(key(rs["EarningHead"].toString()),
                                          amountOf(rs["Amount"]));
            }
            for (const TdsHeadEntry* entry : used_) {
                double amount = 0;
                for (const auto& column : entry->columns) {
                    auto found = structure.find(key(headOfColumn(column)));
                    if (found != structure.end()) amount += found->second;
                }
                Assignments more;
                if (tillMonth == 0) {
                    // Left before the year began: nothing of his is projected.
                    more = {{"MasterValue", 0.0}, {"TillMonth", 0}};
                } else if (entry->repeatLastMonth == "1") {
                    more = {{"TillMonth", static_cast<int>(tillMonth)}};
                } else {
                    more = {{"MasterValue", amount}, {"TillMonth", static_cast<int>(tillMonth)}};
                }
                const auto known = inserted_.find({key(empId), key(entry->headCode)});
                LaterMonths none{empId, entry->headCode, {}, {}, {}};
                writeRow(temp_, known == inserted_.end() ? none : later_[known->second], more);
            }
            if (cancelled()) {
                stop_ = true;
                break;
            }
        }
    }

    // Writes what later months changed on the pass's rows; the pass is done.
    void writeLaterMonths() {
        for (LaterMonths& row : later_) writeRow(temp_, row);
        later_.clear();
        inserted_.clear();
    }

    Context& ctx_;
    db::Database& temp_;
    db::Database& company_;
    const ProjectionProgress& progress_;
    const MonthRange range_;
    const std::vector<const TdsHeadEntry*> used_;
    const std::string sumList_;
    const std::vector<long> months_;
    std::set<std::string> reimbursementHeads_;
    std::map<long, long> monthCount_, monthPosition_;  // employees of a month, read so far
    std::set<long> refusedMonths_;
    long analysisCount_ = -1;
    long analysed_ = 0;
    bool stop_ = false;
    // The rows inserted in this pass, each with what later months change.
    std::map<std::pair<std::string, std::string>, size_t> inserted_;
    std::vector<LaterMonths> later_;
};

}  // namespace

std::string FilterForTable(const std::string& filter, const std::string& table) {
    if (vb::Trim(filter).empty()) return "";
    return db::replaceJetColumn(filter, "EmpId", table + ".Empid");
}

void PrepareProjectionMaster(const ProjectionProgress& progress) {
    Context& ctx = context();
    db::Database& temp = required(ctx.TempDatabase);
    db::Database& company = required(ctx.CompanyDatabase);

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
    temp.Execute("DELETE FROM ProjectionMaster");
    MasterBuild(progress, range, std::move(used), std::move(sumList), std::move(months))
        .run();

    // 7. Done.
    ReportProgress(progress, "");
}

void ShiftProjectionMasterMarchToFeb() {
    db::Database& temp = required(context().TempDatabase);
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
    db::Database& temp = required(context().TempDatabase);
    auto rs = temp.OpenRecordset("SELECT Monthval FROM PayrollData WHERE Val(Monthval) = ?",
                                 vb::Val(yyyymm));
    return !rs.Eof();
}

}  // namespace tds
