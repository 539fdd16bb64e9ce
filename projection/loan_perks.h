#pragma once
// The interest-free (or low-interest) loan perquisite table: for every loan
// connected to TDS of the employees of the filter, one row per month of the
// financial year from the later of the loan's month and April, with the
// opening balance, the principal and interest repaid (recorded up to the last
// payroll month, projected after it), the closing balance and the interest on
// it at the bank's rate for the assessment year. The loan perquisite and the
// housing-loan figures of the projection are summed from it.
//
// The four stored queries that describe the table (the loans given, the
// principal repaid before the year, the repayments by month, and the report's
// listing) are rewritten at every call; tblInterestFreeLoan is emptied and
// refilled. The rebuild reads the loans and their repayments from the tables
// themselves, every amount by the run's one rule for the host's amounts
// (StoredAmount): a number as a person writes it counts whole, any other
// text is named with the employee, the repayment's month, the table, the
// column and the loan. Nothing is trapped: a missing query, table or rate
// column ends the rebuild with vb::VbError, and the rows added so far stay.
// ProjectionCancelled ends the rebuild after the loan it is on.
#include <string>

namespace tds::db {
class Database;
}

namespace tds {

// `firstMonth` and `lastMonth`: the financial year as YYYYMM (201504 and
// 201603 for 2016-17); `lastPayrollMonth`: the last payroll month (200001
// when none, which makes every month projected); `employeeFilter`: a filter
// of the form of PassedEmpsFilter, blank for every employee. The bank's rate
// is read from the column SBIRATEAY<yy><yy> of the context's assessment year.
void BuildInterestFreeLoanPerks(long firstMonth, long lastMonth, long lastPayrollMonth,
                                db::Database& database, const std::string& employeeFilter);

}  // namespace tds
