/*
 * Turns the choices of the selection dialogs into SQL text, runs it and hands back list rows, ids
 * or names. The list fills each pass a statement and a code-and-description field pair through one
 * helper to AddRecordsInListBoxesForm2. The employee reads work in steps: conditions are built,
 * joined into a WHERE clause and run for ids, and a caller turns ids into a quoted list to ask for
 * names. The statement builders touch no database and paste their arguments in as given, so value
 * lists must arrive already quoted. Nothing is kept between calls.
 */
#include "selection/selection_records.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/db/database.h"
#include "platform/ui/list_view.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "selection/list_utilities.h"

namespace tds {
namespace {

constexpr const char* kWidths = "0,100";
constexpr std::int16_t kListWidth = 500;

// Holds what the lists have in common, so that a fill differs only in its statement, its fields
// and its All row. The text of the All row is handed on even when allRow is false.
void fillList(ui::ListView& list, const std::string& sql, db::Database& database,
              const char* fields, bool allRow, const char* allRowText) {
    AddRecordsInListBoxesForm2(list, sql, database, fields, kWidths, allRow, allRowText, kListWidth,
                               true, true);
}

// Empty entries are skipped before the connecting word is chosen, so the first condition with text
// gets "where" wherever it stands: {"", "A", "", "B"} gives " where A and B", and a list of
// empties gives "". Conditions are joined without brackets, so one containing "or" has to bring
// its own.
std::string joinedConditions(const std::vector<std::string>& conditions) {
    std::string where;
    for (const auto& c : conditions) {
        if (c.empty()) continue;
        where += where.empty() ? " where " : " and ";
        where += c;
    }
    return where;
}

// The first column of every row as a text, Null and empty values passed over.
std::vector<std::string> firstColumnTexts(db::Database& database, const std::string& sql) {
    std::vector<std::string> ids;
    db::Recordset rs = database.OpenRecordset(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant& id = rs.Fields(0).Value();
        if (!id.isNull() && !id.isEmpty()) ids.push_back(id.toString());
    }
    return ids;
}

}  // namespace

std::string gradeWhereClause(const std::string& disabledGradesFilter) {
    // Only the leading "and" turns into "where": a condition with two parts
    // (" and GCode <> 'G1' and GCode <> 'G2'") keeps its inner "and".
    std::string condition = withoutLeadingAnd(disabledGradesFilter);
    // A "where" with nothing after it would be a syntax error, so an empty condition gives no
    // clause at all.
    return condition.empty() ? std::string() : " where " + condition;
}

std::string gradeListSql(const std::string& disabledGradesFilter) {
    return "Select GCode,GDescription from Grade " + gradeWhereClause(disabledGradesFilter) +
           " order by GDescription";
}

// Needs at least one region, since "in ()" can name no branch. fillBranchList therefore switches
// to kBranchListSql when nothing is chosen, where empty means every branch.
std::string regionBranchListSql(const std::string& regions) {
    return "Select BCode,BDescription from Branch where RegCode in (" + regions +
           ") order by BDescription";
}

void fillBranchList(ui::ListView& list, db::Database& database, const std::string& regions) {
    fillList(list, regions.empty() ? std::string(kBranchListSql) : regionBranchListSql(regions),
             database, "Bcode,Bdescription", true, "All Branches");
}

void fillDepartmentList(ui::ListView& list, db::Database& database) {
    // The text of the All row also becomes its key, so a change to this spelling changes the key
    // by which the row is found.
    fillList(list, kDepartmentListSql, database, "DPcode,DPDescription", true, "All Departements");
}

void fillGradeList(ui::ListView& list, db::Database& database,
                   const std::string& disabledGradesFilter) {
    fillList(list, gradeListSql(disabledGradesFilter), database, "GCode,GDescription", true,
             "All Grades");
}

void fillDesignationList(ui::ListView& list, db::Database& database) {
    fillList(list, kDesignationListSql, database, "Dcode,DDescription", true, "All Designations");
}

void fillRegionList(ui::ListView& list, db::Database& database, bool allRow) {
    fillList(list, kRegionListSql, database, "RegCode,RegDescription", allRow, "All Regions");
}

std::vector<std::string> payMasterConditions(const std::string& branches,
                                             const std::string& departments,
                                             const std::string& grades,
                                             const std::string& designations,
                                             const std::string& disabledGradesFilter) {
    std::vector<std::string> conditions;
    const std::pair<const char*, const std::string*> lists[] = {{"BCode in (", &branches},
                                                                {"DPCode in (", &departments},
                                                                {"GCode in (", &grades},
                                                                {"DCode in (", &designations}};
    // An empty list means no restriction and adds no condition. With branches 'B01','B02' the
    // first entry becomes BCode in ('B01','B02').
    for (const auto& [column, values] : lists)
        if (!values->empty()) conditions.push_back(column + *values + ")");
    // Added even when it is empty, so the result has at least one entry; joinedConditions passes
    // over the empty one.
    conditions.push_back(withoutLeadingAnd(disabledGradesFilter));
    return conditions;
}

std::string payMasterEmployeesSql(const std::string& month,
                                  const std::vector<std::string>& conditions) {
    // PayMaster is the only table in the statement, so a column qualified with "Employee." could
    // not be resolved. " and Employee.GCode in ('G2')" ends up as " where GCode in ('G2')".
    return vb::Replace("select EmpId from PayMaster" + month + joinedConditions(conditions),
                       "Employee.", "", true);
}

// The month is part of the table name: "201504" reads PayMaster201504. An error from the query
// goes on to the caller.
std::vector<std::string> payMasterEmployees(db::Database& temp, const std::string& month,
                                            const std::vector<std::string>& conditions) {
    return firstColumnTexts(temp, payMasterEmployeesSql(month, conditions));
}

std::string employeeNamesSql(const std::string& idList, const std::string& sortKeysOnlyEmpIdName) {
    return "SELECT Employee.EmpId, Employee.FName, Employee.MName, Employee.LName from Employee "
           "Where EmpId in (" +
           idList + ")" + sortKeysOnlyEmpIdName;
}

// An id without an Employee row yields nothing, so the result can be shorter than idList and has
// to be matched by empId, not by position.
std::vector<EmployeeListName> employeeNames(db::Database& company, const std::string& idList,
                                            const std::string& sortKeysOnlyEmpIdName) {
    db::Recordset rs = company.OpenRecordset(employeeNamesSql(idList, sortKeysOnlyEmpIdName));
    auto text = [&rs](const char* field) {
        const vb::Variant& v = rs[field];
        return v.isNull() || v.isEmpty() ? std::string() : v.toString();
    };
    std::vector<EmployeeListName> names;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Only the reading of one record is guarded. MoveNext stands in the loop header, so the
        // loop goes on after a bad record, while a failure to move still reaches the caller.
        // Nothing half-read is added, because the four texts are made before push_back runs.
        try {
            names.push_back({text("EmpId"), text("FName"), text("MName"), text("LName")});
        } catch (const std::exception&) {
            // A record whose values cannot be read is passed over.
        }
    }
    return names;
}

std::string bracketedColumn(const std::string& name) {
    // The empty name is refused too, since it would give "[]".
    if (name.empty() || name.find_first_of("[]") != std::string::npos)
        throw vb::VbError(vb::kInvalidProcedureCall, "Invalid tax column name: " + name);
    return "[" + name + "]";
}

// The join drops pay rows whose employee is not in Employee. "<> 0" keeps negative amounts and
// leaves out Null, which compares as neither equal nor unequal. There is no DISTINCT, so an
// employee with two matching rows is returned twice.
std::string taxDeductedEmployeesSql(const std::string& month, const std::string& taxColumn) {
    const std::string table = "PayDetails" + month;
    return "SELECT " + table + ".EmpId FROM " + table + " INNER JOIN Employee ON " + table +
           ".EmpId = Employee.EmpId WHERE " + table + "." + taxColumn +
           " <> 0 ORDER BY Employee.EmpId";
}

std::vector<std::string> taxDeductedEmployees(db::Database& temp, const std::string& month,
                                              const std::string& taxColumn) {
    return firstColumnTexts(temp, taxDeductedEmployeesSql(month, taxColumn));
}

}  // namespace tds
