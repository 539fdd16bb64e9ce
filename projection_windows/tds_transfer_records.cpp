/*
 * Moves the summary's monthly TDS figures into the tables of one payroll month. The formula of the
 * TDS head can be read and parsed for a setting number, which lets a caller choose between the two
 * transfers: a pay-details column, where the totals must follow, or a pay-master setting column,
 * where one value is replaced. Both check the month and column before any row is opened, then edit
 * the employees' rows one by one inside a transaction. Neither looks at the month's lock, so a
 * caller that respects it has to ask first.
 */
#include "projection_windows/tds_transfer_records.h"

#include <algorithm>

#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection_windows/projection_window_records.h"
#include "selection/employee_selection.h"

namespace tds {

namespace {

// Written in capitals because it is searched for in upper-cased text.
constexpr const char* kMarker = "[GETANYOTHERSETTING";

// An empty text is refused, so the callers can convert or index the result without a further
// check.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return vb::IsDigit(c); });
}

// A payroll month names tables: only its six digits may reach SQL.
bool isMonth(const std::string& month) {
    return month.size() == 6 && allDigits(month);
}

// Whether `table` of `database` has a column of that name (letter case ignored).
bool hasColumn(db::Database& database, const std::string& table, const std::string& column) {
    for (const std::string& name : database.TableDefs().Fields(table))
        if (vb::UCase(name) == vb::UCase(column)) return true;
    return false;
}

double numberOr0(const vb::Variant& v) {
    return NZ(v, 0).toDouble();
}

}  // namespace

// Tries the simple forms first: "12" and "FINAL=[GETANYOTHERSETTING12]" both shrink to "12".
// Anything longer goes on to the marker search, where the last marker in the formula decides.
int settingNumberOfFormula(const std::string& formula) {
    // A bare setting number, written alone or as the whole formula.
    std::string bare = vb::UCase(vb::Replace(formula, " ", ""));
    bare = vb::Trim(bare);
    bare = vb::Replace(bare, "FINAL=[GETANYOTHERSETTING", "", true);
    bare = vb::Replace(bare, "]", "", true);
    bare = vb::Trim(bare);
    // Three digits at most keep the result within 0 to 999 and std::stoi clear of overflow.
    if (bare.size() <= 3 && allDigits(bare)) return std::stoi(bare);

    // Otherwise the number after the last marker, up to its "]".
    const std::string upper = vb::UCase(formula);
    const std::size_t at = upper.rfind(kMarker);
    if (at == std::string::npos) return -1;
    const std::size_t from = at + std::char_traits<char>::length(kMarker);
    // The position was found in the upper-cased copy but is used in the original, which relies on
    // both having the same length.
    const std::size_t close = formula.find(']', from);
    if (close == std::string::npos) return -1;
    std::string digits = vb::Replace(formula.substr(from, close - from), " ", "");
    if (!allDigits(digits)) return -1;
    // Drops leading zeros before the length is judged: "0012" becomes "12". For "000" nothing but
    // zeros is found, and the minimum leaves the last one, giving "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 3) return -1;
    return std::stoi(digits);
}

std::vector<std::string> transferMonths(db::Database& company, const std::string& assessmentYear) {
    std::vector<std::string> months;
    db::Recordset rs = company.OpenRecordset(kTransferMonthsSql,
                                             vb::Variant(vb::Val(firstMonthOfYear(assessmentYear))),
                                             vb::Variant(vb::Val(lastMonthOfYear(assessmentYear))));
    for (; !rs.Eof(); rs.MoveNext())
        months.push_back(vb::NumberText(NZ(rs["Monthval"], 0).toDouble()));
    return months;
}

// A month without a row in PayrollData counts as not locked.
bool transferMonthLocked(db::Database& company, const std::string& month) {
    db::Recordset rs = company.OpenRecordset(kTransferMonthLockedSql, vb::Variant(vb::Val(month)));
    return !rs.Eof() && settingIsTrue(rs["Locked"]);
}

// No row and an empty formula are different answers: nothing for the first, an empty text for the
// second.
std::optional<std::string> tdsHeadFormula(db::Database& company) {
    db::Recordset rs = company.OpenRecordset(kTdsHeadFormulaSql);
    if (rs.Eof()) return std::nullopt;
    return NZ(rs["EarningFormula"], "").toString();
}

std::string settingColumn(int setting) {
    return "S" + std::to_string(setting);
}

// A table name cannot be bound as a parameter, so the month is joined into the text. Callers must
// have checked it with isMonth.
std::string transferPayRowSql(const std::string& month) {
    return "SELECT * FROM PayDetails" + month + " WHERE PayCode = 'P' AND EmpId = ?";
}

std::string transferMasterRowSql(const std::string& month) {
    return "SELECT * FROM PayMaster" + month + " WHERE EmpId = ?";
}

TransferOutcome transferToTDSColumn(db::Database& temp, const std::string& month,
                                    const std::string& tdsColumn,
                                    const std::vector<SummaryTransferRow>& rows) {
    if (!isMonth(month)) return TransferOutcome::NoSuchMonth;
    // The month is tested first because it is part of the table name looked up here.
    if (!hasColumn(temp, "PayDetails" + month, tdsColumn)) return TransferOutcome::NoSuchColumn;
    const std::string sql = transferPayRowSql(month);
    db::inTransaction(temp, [&] {
        for (const SummaryTransferRow& row : rows) {
            db::Recordset rs = temp.OpenRecordset(sql, vb::Variant(row.empId));
            if (rs.Eof()) continue;
            const double fresh = vb::Val(row.monthlyDeductible);
            // The old amount has to be read before the column is overwritten, since both totals
            // move by the difference. With 1000 replaced by 1500, deductions of 4000 become 4500
            // and a net pay of 20000 becomes 19500. Repeating the transfer with the same figure
            // changes nothing, because old and new are then equal.
            const double old = numberOr0(rs[tdsColumn]);
            const double deductions = numberOr0(rs["TotalDeductions"]);
            const double netPay = numberOr0(rs["NetPay"]);
            rs.Edit();
            rs(tdsColumn).Value(vb::Variant(fresh));
            rs("TotalDeductions").Value(vb::Variant(deductions - old + fresh));
            rs("NetPay").Value(vb::Variant(netPay + old - fresh));
            rs.Update();
        }
    });
    return TransferOutcome::Done;
}

TransferOutcome transferToTDSSetting(db::Database& temp, const std::string& month, int setting,
                                     const std::vector<SummaryTransferRow>& rows) {
    if (!isMonth(month)) return TransferOutcome::NoSuchMonth;
    const std::string column = settingColumn(setting);
    // The range is tested before the lookup, so a number outside 0 to 999 never reaches the
    // database.
    if (setting < 0 || setting > 999 || !hasColumn(temp, "PayMaster" + month, column))
        return TransferOutcome::NoSuchColumn;
    const std::string sql = transferMasterRowSql(month);
    db::inTransaction(temp, [&] {
        for (const SummaryTransferRow& row : rows) {
            db::Recordset rs = temp.OpenRecordset(sql, vb::Variant(row.empId));
            if (rs.Eof()) continue;
            rs.Edit();
            // Only the setting is replaced; no totals are adjusted here, unlike in the pay-details
            // transfer.
            rs(column).Value(vb::Variant(vb::Val(row.monthlyDeductible)));
            rs.Update();
        }
    });
    return TransferOutcome::Done;
}

}  // namespace tds
