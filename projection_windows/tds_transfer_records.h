#pragma once
// The reads and writes of the transfer of the monthly TDS into one payroll
// month of the host: the payroll months of the year, whether a month is
// locked, the formula of the TDS head, and the two transfers themselves,
// straight into the month's TDS column of the pay details (correcting the
// total deductions and the net pay by the difference) or into a setting
// column S<n> of the month's pay master.
//
// Promises of this module:
// - each transfer is one transaction on the Temp DB: every employee's row is
//   written or, when any write fails, none (the failure rises as vb::VbError);
// - a table or column is named in SQL only once found in the database: the
//   month is six digits, the setting number 0 to 999, and the column is
//   looked up among the table's fields first; an employee id is bound.
#include <optional>
#include <string>
#include <vector>

namespace tds::db {
class Database;
}

namespace tds {

// One employee row of the projection summary, as the transfer reads it.
struct SummaryTransferRow {
    std::string empId;
    std::string monthlyDeductible;  // the text the summary shows
};

// The setting number a TDS head formula names ("FINAL=[GETANYOTHERSETTING12]"
// gives 12), or -1 when it names none from 0 to 999.
int settingNumberOfFormula(const std::string& formula);

// The payroll months of the assessment year in the company's PayrollData,
// latest first, as their six digits.
inline constexpr const char* kTransferMonthsSql =
    "SELECT Monthval FROM PayrollData WHERE Monthval >= ? AND Monthval <= ? "
    "ORDER BY Monthval DESC";
std::vector<std::string> transferMonths(db::Database& company, const std::string& assessmentYear);

// Whether the payroll month (six digits) is locked in PayrollData.
inline constexpr const char* kTransferMonthLockedSql =
    "SELECT Locked FROM PayrollData WHERE Monthval = ?";
bool transferMonthLocked(db::Database& company, const std::string& month);

// The payroll formula of the TDS head T30 in the first calculation table, or
// nothing when the head has no row there.
inline constexpr const char* kTdsHeadFormulaSql =
    "SELECT EarningFormula FROM CalculationTabledetails WHERE EarningHead = 'T30' AND "
    "CalculationTableId = 1";
std::optional<std::string> tdsHeadFormula(db::Database& company);

// How a transfer ended.
enum class TransferOutcome {
    Done,
    NoSuchMonth,   // the month is not six digits
    NoSuchColumn,  // the column is not in the month's table
};

// The setting column of number `setting` ("S12").
std::string settingColumn(int setting);

// Writes each employee's monthly deductible into `tdsColumn` of his regular
// pay row ('P') of PayDetails<month>, and moves the total deductions and the
// net pay by the difference from what the column held. Employees without such
// a row are passed over. One transaction.
std::string transferPayRowSql(const std::string& month);
TransferOutcome transferToTDSColumn(db::Database& temp, const std::string& month,
                                    const std::string& tdsColumn,
                                    const std::vector<SummaryTransferRow>& rows);

// Writes each employee's monthly deductible into the setting column S<setting>
// of his row of PayMaster<month>. Employees without a row are passed over. One
// transaction.
std::string transferMasterRowSql(const std::string& month);
TransferOutcome transferToTDSSetting(db::Database& temp, const std::string& month, int setting,
                                     const std::vector<SummaryTransferRow>& rows);

}  // namespace tds
