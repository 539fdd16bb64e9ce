#pragma once
// The reads and writes of the projection windows (the projection window, its
// list of employees without a PAN, the computation window, the employee's
// projection information and rent-free accommodation), one function per
// statement, so the windows only show and edit and the statements run in
// tests on real databases. Employee ids are bound; table names are the
// year's or month's own, built from the context, never from typed text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace tds {

// Whether a Yes/No value read from the host's tables is Yes: True, or any
// number but 0 (the component writes -1, SQLite's TRUE is 1); False, 0,
// Empty, Null and a text are not.
bool settingIsTrue(const vb::Variant& value);

// An employee's id, full name and PAN as the Employee table holds them.
struct EmployeePan {
    std::string empId, name, pan;
};

// The employees of one payroll month's pay master (PayMaster<yyyymm>), in the
// table's order, each id as often as it is there.
std::string payMasterEmployeeIdsSql(const std::string& month);
std::vector<std::string> payMasterEmployeeIds(db::Database& temp, const std::string& month);

// Id, name and PAN of the employees of a list of quoted ids ("'E1','E2'",
// each quote doubled inside an id); nothing for an empty list.
std::string employeePansOfListSql(const std::string& quotedIds);
std::vector<EmployeePan> employeePansOfList(db::Database& company, const std::string& quotedIds);

// The same for ids bound one parameter each, `count` of them.
std::string employeePansBoundSql(std::size_t count);
std::vector<EmployeePan> employeePansBound(db::Database& company,
                                           const std::vector<std::string>& ids);

// The computation window's list: the host's employees with their branch,
// grade, department and designation, in the host's order.
std::string computationEmployeesSql(const std::string& passedEmpsFilter,
                                    const std::string& sortKeys);
db::Recordset openComputationEmployees(db::Database& company, const std::string& passedEmpsFilter,
                                       const std::string& sortKeys);

// The printed projection of one employee, line by line.
inline constexpr const char* kComputationLinesSql =
    "SELECT Heading, Total, IsBold FROM NewProjection1 WHERE Empid = ? ORDER BY Srno";
db::Recordset openComputationLines(db::Database& temp, const std::string& empId);

// The employee's row of a per-employee table of the TDS database (the
// projection information, the rent-free accommodation); at EOF when he has
// none.
std::string employeeRowSql(const std::string& table);
db::Recordset openEmployeeRow(db::Database& tds, const std::string& table,
                              const std::string& empId);

// The projection information window's columns of the employee's row in the
// year's ProjectionInformation table (`table`); the row's other columns (the
// calculators' figures) keep their values.
struct ProjectionInformationMarks {
    bool Severe80DD = false, Paid80DDB = false, VerySeniorPaid80DDB = false;
    bool PhysicallyHandi80U = false, PhysicallySever80U = false, IsDirector = false;
    bool IsNonMetro = false, HRAMonthly = false, IsManuallySurEcess = false;
    bool customisedtaxrate = false;
    double highertaxrate = 0;
};
// Writes the marks into the employee's row, made when he has none, in one
// statement.
void saveProjectionInformationMarks(db::Database& tds, const std::string& table,
                                    const std::string& empId,
                                    const ProjectionInformationMarks& marks);

// One month of the employee's rent-free accommodation as the window keeps it.
struct RentFreeMonth {
    double leasePaid = 0, furnitureCost = 0;
    bool furnished = true;        // "Furnished" chosen
    bool accommodation = false;   // accommodation provided
    std::int16_t cityClass = -1;  // the position chosen in the city list, -1 for none
    bool leased = false;          // anything but "Owned" chosen
};
// Writes the employee's row of the year's RentFreeAccomdation table (`table`),
// made when he has none, in one statement; the months by calendar month
// (January first) into the columns of that month.
void saveRentFreeAccommodation(db::Database& tds, const std::string& table,
                               const std::string& empId,
                               const std::array<RentFreeMonth, 12>& months);

}  // namespace tds
