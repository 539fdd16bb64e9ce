#pragma once
// The declarations of an assessment year: Declaration<AY> in the TDS
// database (DeclarationTable()), one row per declaration (TRA_PID) of an
// employee for a tax head on a date (DOT): the amount declared
// (Decalartion), the amount made (Actual), remarks, and the monthly split
// in 1D..12D (declared) and 1A..12A (made).
//
// Promises of this module:
// - every id, employee, head and date reaches SQL as a bound parameter; the
//   host's employee filter and sort order stay the host's SQL fragments;
// - a single declaration's save is one row written by one Update; the save
//   of a date's grid of declarations is one transaction: any failure rolls
//   everything back and rises as vb::VbError;
// - errors of the database rise as vb::VbError.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/variant.h"

namespace tds {

// ---------------------------------------------------------------- one declaration

// One declaration as the entry window shows and stores it; the monthly
// amounts are indexed by month 1..12 (index 0 unused).
struct DeclarationRecord {
    vb::Variant DOT;  // a date, or Null/Empty when none is stored
    std::string Remarks;
    double Decalartion = 0;
    double Actual = 0;
    std::string TDSHead;
    std::string TDSHeadDescription;
    std::array<double, 13> declaredMonths{};
    std::array<double, 13> madeMonths{};
};

// The employee's declarations (all columns), for the list.
db::Recordset openDeclarationsOf(const std::string& empId);
void deleteDeclaration(double id);
// The declaration of that id; none when there is no such row.
std::optional<DeclarationRecord> readDeclaration(double id);
// Adds the declaration under the next id when `id` is empty (the employee
// written with it), else rewrites the declaration of that id; one deleted
// meanwhile is an error and nothing is written.
void saveDeclaration(std::optional<double> id, const std::string& empId,
                     const DeclarationRecord& declaration);

// ---------------------------------------------------------------- employees

// The employees of the declaration windows with branch, grade, department
// and designation, narrowed by the host's `filter` and ordered by its sort keys.
db::Recordset openDeclarationEmployees(const std::string& filter);

// An employee of the host's employee filter (PassedEmpsFilter), with his name.
struct DeclaringEmployee {
    std::string EmpId;
    std::string name;  // first, middle and last name joined by blanks
};
std::vector<DeclaringEmployee> readFilteredEmployees();

// ---------------------------------------------------------------- declarations by date

// The declared and made amounts of one employee for one head: on the date,
// or summed over every date (`allDates`), then with a note of the dated
// amounts ("dd/mm/yyyy - Rs. 500" lines) and no remarks.
struct HeadDeclaration {
    std::string TDSHead;
    double declared = 0;
    double made = 0;
    std::string Remarks;
    std::string declaredNote;
    std::string madeNote;
};
std::vector<HeadDeclaration> readHeadDeclarations(const std::string& empId, bool allDates,
                                                  vb::Date date);

// What the grid holds for one employee and head on the date.
struct HeadEntry {
    std::string TDSHead;
    std::string TDSHeadDescription;
    double declared = 0;
    double made = 0;
    std::string Remarks;
};
struct EmployeeEntries {
    std::string EmpId;
    std::vector<HeadEntry> heads;
};
// Stores the grid's declarations of the date: a head with both amounts zero
// loses its rows of the date; several rows of one head on the date become
// one row with the grid's amounts and the sum of their monthly amounts; a
// head without a row gets a new one.
void saveDeclarationsOfDate(vb::Date date, const std::vector<EmployeeEntries>& entries);

}  // namespace tds
