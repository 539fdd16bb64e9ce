#pragma once
// The projection master: the year's payroll gathered into ProjectionMaster
// (Temp DB), one row per employee and head code, the input of every
// projection step. A row holds the amount of each payroll month processed
// (columns "1" to "12" by calendar month), the reimbursement bills raised in
// the month ("1E" to "12E"), FromMonth (first payroll month of the employee),
// ToMonth (last month with a regular salary run, pay code P), TillMonth (last
// month to project: 3 for March, the month of retirement within the year, 0
// for an employee who retired before it) and MasterValue, the monthly amount
// projected after ToMonth.
//
// Amounts reach the table through the heads cache: per month one query over
// PayMaster<YYYYMM> and PayDetails<YYYYMM> sums every head code's payroll
// columns for every employee of the host's filter.
#include <string>
#include <vector>

#include "projection/run_progress.h"

namespace tds::db {
class Database;
}

namespace tds {

// Rebuilds ProjectionMaster for the employees of PassedEmpsFilter from the
// payroll months of the financial year (March to February with the
// March-to-February setting), handing its captions to `progress`.
//
// ProjectionCancelled is tested after every head entry and every employee of
// a month (no further payroll is read once it is set) and after every
// employee of the analysing pass. A row the Temp DB refuses is noted for the
// run that watches the build (core/run_watch.h), with the employee and the
// payroll month, and the build goes on, so that every employee refused is
// named; the run then keeps nothing of the build. Any other failure (a month
// whose tables are missing, a payroll column the month lacks, a year whose
// settings map no payroll head) raises vb::VbError; the rows written until
// then stay.
//
// An employee who retired before the year began gets TillMonth 0 and a
// MasterValue of 0 for every head: nothing of his is projected.
//
// True when the payroll months were read for every employee of them (the
// host's filter left nobody out), so that the master holds everyone.
bool PrepareProjectionMaster(const ProjectionProgress& progress);

// With the March-to-February setting the master is built from the payroll of
// March to February; this moves every month family (the amounts and the
// columns with the suffixes A, E and Acc) one column on, so that the payroll
// months fill the April-to-March columns (December's values go to January),
// keeping the unshifted rows in tempProjectionMaster, and adds 1 to FromMonth
// and ToMonth without wrapping (13 reads as January). TillMonth is kept. One
// transaction: a failure leaves both tables as they were.
void ShiftProjectionMasterMarchToFeb();

// The largest Monthval of `database`'s PayrollData as YYYYMM, 200001 when the
// table holds no month.
long GetLastPayrollMonth(db::Database& database);

// True when the Temp DB's PayrollData holds the month `yyyymm` (compared as a
// number).
bool PayrollMonthExists(const std::string& yyyymm);

// The employee filter pointed at `table`: every EmpId column reference of the
// host's filter becomes table.Empid; quoted ids stay as they are.
std::string FilterForTable(const std::string& filter, const std::string& table);

}  // namespace tds
