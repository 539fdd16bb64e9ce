#pragma once
// What the stand-in host shows of a tax projection: per employee the key
// figures of his result rows and of his projection sheet, then the totals,
// as a table for a person or as CSV for a script.
//
// The figures are read by head code from ProjectionReport (gross salary T2-4,
// its Total; taxable income T12, tax with surcharge and cess T17, tax
// deducted so far T30, the tax a previous employer of the year deducted T28
// and the balance T31, their taxable amounts) and the monthly balance from
// the projection sheet's line "Balance Tax Deductible (Per Month for N
// months)" of NewProjection1. A figure the run did not write shows as 0. The
// balance is the tax less both deductions (and less any relief under section
// 89 the employee claims, which the table does not show).
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tds::db {
class Database;
}

namespace tds::app {

struct ProjectionLine {
    std::string empId;
    std::string name;
    double grossSalary = 0;
    double taxableIncome = 0;
    double taxWithCess = 0;
    double taxDeducted = 0;
    double previousEmployerTds = 0;
    double balance = 0;
    double balancePerMonth = 0;
    int monthsLeft = 0;
};

// Calls `line` for each employee of the run (the employees of
// ProjectionMaster) in the order of their codes, names from the company
// database's Employee. The employees are read a page at a time, so a payroll
// of any size is printed in the same memory.
void forEachProjectionLine(db::Database& company, db::Database& temp,
                           const std::function<void(const ProjectionLine&)>& line);

// The table with a totals line. The figures are read once; the formatted rows
// wait in a private temporary file until the widths of the columns are known.
void printProjectionTable(db::Database& company, db::Database& temp, std::ostream& out);
// The same columns as CSV: a header line, one line per employee, no totals.
void printProjectionCsv(db::Database& company, db::Database& temp, std::ostream& out);

// The column headings of both forms, in their order.
const std::vector<std::string>& projectionColumns();

}  // namespace tds::app
