#pragma once
// The table of payment and deduction dates (tbl_dates, TDS database): for an
// employee and payroll month, the day the salary was paid and the day the tax
// was deducted, as "dd/mm/yyyy" texts or empty. One row per employee and
// month; rows are added and changed, never deleted.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/date.h"

namespace tds {

// The payroll month's row in the Temp DB, the month value (yyyymm) bound.
inline constexpr const char* kPayrollMonthSql = "Select * from payrolldata where monthval=?";
// The employees of the payroll month (yyyymm), each PayMaster row with his
// Employee row, in the host's order.
std::string paymentDatesEmployeesSql(const std::string& month,
                                     const std::string& sortKeysOnlyEmpIdName);
db::Recordset openPayrollMonth(db::Database& temp, long monthValue);
db::Recordset openPaymentDatesEmployees(db::Database& temp, const std::string& month,
                                        const std::string& sortKeysOnlyEmpIdName);

struct PaymentDateRow {
    std::string empId;
    std::string dateOfPayment;
    std::string dateOfTaxDeduction;
};

// The financial year's first and last day (1 April to 31 March of the
// assessment year): a date of payment or of tax deduction is a day from the
// first on; a date of tax deduction is also no later than the last, while a
// date of payment has no latest day (a March salary paid in April).
std::pair<vb::Date, vb::Date> financialYearDays();
// What is wrong with a typed date of payment (or of tax deduction) of the
// employee, naming the date and the employee; "" when it is empty or sound.
std::string paymentDateProblem(const std::string& text, bool taxDeduction,
                               const std::string& empId);

// The two dates saved for the employee and month ("" for none; the row may be missing).
PaymentDateRow loadPaymentDates(const std::string& empId, long monthValue);

// Stores the dates of every row for the month, adding a row where the
// employee has none. Each date must be empty or a day from the financial
// year's first day on; the date of tax deduction must also lie in the year,
// while the date of payment has no latest day (a March salary paid in April).
// A text that is no date, or a day out of bounds, is refused (VbError naming
// the date and the employee) before anything is written. One transaction: a
// failure stores nothing and rises.
void savePaymentDates(long monthValue, const std::vector<PaymentDateRow>& rows);

}  // namespace tds
