#pragma once
// The reads of the two employee-selection dialogs, one function per
// statement, so the dialogs only show and tick and the statements run in
// tests on real databases:
// - the constraint dialog's lists (regions, branches, departments, grades,
//   designations), code first and description second, in the order of the
//   descriptions, from the company database or the Temp DB's copy of the
//   masters;
// - the employee dialog's employees: those of a payroll month's PayMaster
//   under the constraints, their names, and those with tax deducted in a
//   month.
// Codes and ids reach SQL as SQL value lists whose apostrophes are doubled
// ('B01','O''Neil'); the host's conditions and ordering are its own SQL text.
#include <string>
#include <vector>

namespace tds::db {
class Database;
}
namespace tds::ui {
class ListView;
}

namespace tds {

// ------------------------------------------------------ the constraint lists

// The disabled-grades condition of the host (" and GCode not in (...)") as a
// WHERE clause over Grade: its leading "and" becomes "where"; the empty text
// stays empty.
std::string gradeWhereClause(const std::string& disabledGradesFilter);

inline constexpr const char* kBranchListSql =
    "Select BCode,BDescription from Branch order by BDescription";
inline constexpr const char* kDepartmentListSql =
    "Select DPCode,DPDescription from Department order by DPDescription";
inline constexpr const char* kDesignationListSql =
    "Select DCode,DDescription from Designation order by DDescription";
inline constexpr const char* kRegionListSql =
    "Select RegCode,RegDescription from Region order by RegDescription";
// The grades less the host's disabled grades.
std::string gradeListSql(const std::string& disabledGradesFilter);
// The branches of the chosen regions ('R01','R02' form).
std::string regionBranchListSql(const std::string& regions);

// Each fills a checked list afresh as AddRecordsInListBoxesForm2 fills a list
// view: its All row first ("All Branches", ...), then one row per record,
// keyed "QelvarKey" + the code, the description as its text. A failing query
// is shown and leaves the list as it was.
//
// The branches of the chosen regions; every branch when `regions` is empty.
void fillBranchList(ui::ListView& list, db::Database& database, const std::string& regions);
void fillDepartmentList(ui::ListView& list, db::Database& database);
// The grades less those the host's condition disables.
void fillGradeList(ui::ListView& list, db::Database& database,
                   const std::string& disabledGradesFilter);
void fillDesignationList(ui::ListView& list, db::Database& database);
// The regions, with the "All Regions" row only when `allRow`.
void fillRegionList(ui::ListView& list, db::Database& database, bool allRow);

// -------------------------------------------------------- the employee list

// The conditions on a month's PayMaster rows, each standing alone so that any
// of them may be missing: the constraint lists ('B01','B02' form, empty for no
// restriction) and the host's disabled-grades condition, its leading "and"
// dropped.
std::vector<std::string> payMasterConditions(const std::string& branches,
                                             const std::string& departments,
                                             const std::string& grades,
                                             const std::string& designations,
                                             const std::string& disabledGradesFilter);
// The employees of a month's PayMaster rows under the conditions (an empty
// one is passed over); PayMaster has the employee's columns unqualified.
std::string payMasterEmployeesSql(const std::string& month,
                                  const std::vector<std::string>& conditions);
// Their ids, in the table's order; a Null or empty id is passed over.
std::vector<std::string> payMasterEmployees(db::Database& temp, const std::string& month,
                                            const std::vector<std::string>& conditions);

// The names of the employees found (quoted ids joined by commas), in the
// host's order.
std::string employeeNamesSql(const std::string& idList, const std::string& sortKeysOnlyEmpIdName);
// One employee as the list shows him; a Null name part reads as "".
struct EmployeeListName {
    std::string empId, firstName, middleName, lastName;
};
std::vector<EmployeeListName> employeeNames(db::Database& company, const std::string& idList,
                                            const std::string& sortKeysOnlyEmpIdName);

// A column name from the settings as it is written into SQL: bracketed, and
// refused (error 5) when it could close the bracket.
std::string bracketedColumn(const std::string& name);
// The employees with a tax column (bracketed) other than zero in a payroll
// month's PayDetails, by id; a Null or empty id is passed over.
std::string taxDeductedEmployeesSql(const std::string& month, const std::string& taxColumn);
std::vector<std::string> taxDeductedEmployees(db::Database& temp, const std::string& month,
                                              const std::string& taxColumn);

}  // namespace tds
