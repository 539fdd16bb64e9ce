#include "projection/projection_master.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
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

void showProgress(ui::Label& label, const std::string& caption) {
    label.Caption(caption);
    ui::DoEvents();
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

void writeLaterMonths(db::Database& temp, std::vector<LaterMonths>& pending) {
    for (LaterMonths& row : pending) writeRow(temp, row);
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

// Bills raised in one month per (employee, head), both keys in capitals.
using MonthBills = std::map<std::pair<std::string, std::string>, double>;

MonthBills billsOfMonth(db::Database& company, int year, int month) {
    MonthBills bills;
    const vb::Date from = vb::DateSerial(year, month, 1);
    const vb::Date to = vb::DateSerial(year, month + 1, 1);
    auto rs = company.OpenRecordset(
        "SELECT EmpId, EarningHead, Sum(BillsRaised) AS Bills FROM Reimbursements "
        "WHERE DateOfPayment >= ? AND DateOfPayment < ? GROUP BY EmpId, EarningHead",
        from, to);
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

}  // namespace

std::string FilterForTable(const std::string& filter, const std::string& table) {
    if (vb::Trim(filter).empty()) return "";
    return db::replaceJetColumn(filter, "EmpId", table + ".Empid");
}

void PrepareProjectionMaster(ui::Label& progressLabel) {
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

    // 4. The reimbursement heads.
    std::set<std::string> reimbursementHeads;
    {
        auto rs =
            company.OpenRecordset("SELECT EarningHead FROM HeadAlias WHERE reimbursement = True");
        for (; !rs.Eof(); rs.MoveNext())
            if (!rs["EarningHead"].isNull())
                reimbursementHeads.insert(key(rs["EarningHead"].toString()));
    }

    // 5. The months.
    // The rows inserted in this build, each with what later months change.
    std::map<std::pair<std::string, std::string>, size_t> inserted;
    std::vector<LaterMonths> later;
    bool stop = false;
    try {
        for (long month : months) {
            if (stop) break;
            const int mm = static_cast<int>(month % 100);
            const int yyyy = static_cast<int>(month / 100);
            const std::string yyyymm = std::to_string(month);
            const std::string m = std::to_string(mm);
            const std::string monthCaption = "Preparing Month " +
                                             std::string(kMonthNames[(mm + 11) % 12]) + " " +
                                             std::to_string(yyyy);
            showProgress(progressLabel, monthCaption);

            const std::string payMaster = "PayMaster" + yyyymm;
            const std::string payDetails = "PayDetails" + yyyymm;
            auto rows = temp.OpenRecordset(
                "SELECT " + payMaster + ".EmpId, Sum(IIf(UCase(" + payDetails +
                ".PayCode)='P',1,0)) AS FirstPayCode" + sumList + " FROM " + payMaster +
                " LEFT JOIN " + payDetails + " ON " + payMaster + ".EmpId = " + payDetails +
                ".EmpId" + FilterForTable(ctx.PassedEmpsFilter, payMaster) + " GROUP BY " +
                payMaster + ".EmpId");
            const long count = rows.RecordCount();
            const MonthBills bills =
                reimbursementHeads.empty() ? MonthBills{} : billsOfMonth(company, yyyy, mm);

            const std::string insertSql =
                "INSERT INTO ProjectionMaster (EmpId, TblName, GroupText, "
                "Description, [" +
                m +
                "], FromMonth, ToMonth, "
                "IsSingleUpdate, MasterValue, [" +
                m +
                "E]) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

            long n = 0;
            for (; !rows.Eof() && !stop; rows.MoveNext()) {
                ++n;
                showProgress(progressLabel, monthCaption + ": Employee " + std::to_string(n) + "/" +
                                                std::to_string(count));
                const std::string empId = rows["EmpId"].toString();
                const bool regularRun = amountOf(rows["FirstPayCode"]) > 0;
                bool refused = false;
                for (const TdsHeadEntry* entry : used) {
                    // Bills of the code's reimbursement heads in this month.
                    double billed = 0;
                    for (const auto& column : entry->columns) {
                        const std::string head = key(headOfColumn(column));
                        if (!reimbursementHeads.count(head)) continue;
                        auto found = bills.find({key(empId), head});
                        if (found != bills.end()) billed += found->second;
                    }
                    const double amount = amountOf(rows[underscored(entry->headCode)]);
                    const auto pair = std::make_pair(key(empId), key(entry->headCode));
                    const auto known = inserted.find(pair);
                    if (known == inserted.end()) {
                        bool added = false;
                        try {
                            temp.Execute(insertSql, empId, entry->headCode, entry->group,
                                         entry->description, amount, mm, mm,
                                         entry->singleUpdate == "1", amount, billed);
                            added = temp.RecordsAffected() > 0;
                        } catch (const vb::VbError&) {
                            added = false;
                        }
                        if (!added) {
                            ui::MsgBox(kProjectionMasterRepairMessage,
                                       ui::vbCritical + ui::vbOKOnly,
                                       ctx.ApplicationTitle.empty() ? std::string(kApplicationTitle)
                                                                    : ctx.ApplicationTitle);
                            refused = true;
                            break;
                        }
                        inserted.emplace(pair, later.size());
                        later.push_back({empId, entry->headCode, {}, {}, {}});
                    } else {
                        LaterMonths& row = later[known->second];
                        row.months[mm] = {amount, billed};
                        if (entry->repeatLastMonth == "1") row.masterValue = amount;
                        if (regularRun) row.toMonth = mm;
                    }
                    if (cancelled()) {
                        stop = true;
                        break;
                    }
                }
                if (refused) break;  // the rest of this month is skipped
                if (cancelled()) stop = true;
            }
        }
    } catch (...) {
        // A failing statement ends the build; what the months read so far
        // changed is written first, as month by month updates would have.
        try {
            writeLaterMonths(temp, later);
        } catch (...) {
        }
        throw;
    }

    // 6. Analyse each employee: the month up to which he is projected and the
    // value projected, written with what the later months changed on his rows.
    try {
        auto employees = temp.OpenRecordset(
            "SELECT DISTINCT ProjectionMaster.EmpId, Employee.RetirementDate FROM ProjectionMaster "
            "INNER JOIN Employee ON ProjectionMaster.EmpId = Employee.EmpId");
        const long count = employees.RecordCount();
        long n = 0;
        for (; !employees.Eof(); employees.MoveNext()) {
            ++n;
            showProgress(progressLabel,
                         "Analyzing " + std::to_string(n) + "/" + std::to_string(count));
            const std::string empId = employees["EmpId"].toString();
            const vb::Variant retirement = employees["RetirementDate"];
            long tillMonth = 3;
            if (retirement.isDate()) {
                const vb::Date d = retirement.toDate();
                const long r = vb::Year(d) * 100L + vb::Month(d);
                if (r < range.first)
                    tillMonth = 0;
                else if (r <= range.last)
                    tillMonth = vb::Month(d);
            }
            // The standing monthly amounts of the employee's pay heads (the
            // first row of each head counts).
            std::map<std::string, double> structure;
            {
                auto rs = temp.OpenRecordset(
                    "SELECT EarningHead, Amount FROM SalaryStructureDefault WHERE Empid = ?",
                    empId);
                for (; !rs.Eof(); rs.MoveNext())
                    if (!rs["EarningHead"].isNull())
                        structure.emplace(key(rs["EarningHead"].toString()),
                                          amountOf(rs["Amount"]));
            }
            for (const TdsHeadEntry* entry : used) {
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
                const auto known = inserted.find({key(empId), key(entry->headCode)});
                LaterMonths none{empId, entry->headCode, {}, {}, {}};
                writeRow(temp, known == inserted.end() ? none : later[known->second], more);
            }
            if (cancelled()) break;
        }
    } catch (...) {
        try {
            writeLaterMonths(temp, later);
        } catch (...) {
        }
        throw;
    }
    // The rows of employees the analysis did not reach.
    writeLaterMonths(temp, later);

    // 7. Done.
    showProgress(progressLabel, "");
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
    db::inTransaction(temp, [&] {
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
