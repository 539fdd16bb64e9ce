/*
 * Builds and runs the SQL behind the projection windows. For most reads one function returns the
 * statement text and a partner opens it, so the text can be checked apart from a database. Reads
 * return plain structs, strings or an open recordset, and the two save functions edit one
 * employee's row and finish with a single Update.
 */
#include "projection_windows/projection_window_records.h"

#include "core/table_services.h"
#include "core/value_helpers.h"

namespace tds {

namespace {

// Reads from the recordset's current position and leaves it at the end, so the caller cannot walk
// it again without moving back.
std::vector<EmployeePan> employeePansOf(db::Recordset& rs) {
    std::vector<EmployeePan> employees;
    for (; !rs.Eof(); rs.MoveNext())
        employees.push_back({NZText(rs["EmpId"]), NZText(rs["Name"]), NZText(rs["PAN"])});
    return employees;
}

// The text stops inside the open parenthesis of IN, so each user must append the id list and the
// closing parenthesis.
constexpr const char* kEmployeePansSelect =
    "SELECT EmpId, fname & ' ' & mname & ' ' & lname AS Name, PAN FROM Employee WHERE EmpId IN (";

}  // namespace

bool settingIsTrue(const vb::Variant& value) {
    if (value.isBoolean()) return value.toBool();
    if (value.isNumber()) return value.toDouble() != 0;
    return false;
}

std::string payMasterEmployeeIdsSql(const std::string& month) {
    return "SELECT EmpId FROM PayMaster" + month;
}

std::vector<std::string> payMasterEmployeeIds(db::Database& temp, const std::string& month) {
    std::vector<std::string> ids;
    db::Recordset rs = temp.OpenRecordset(payMasterEmployeeIdsSql(month));
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(NZText(rs["EmpId"]));
    return ids;
}

// The ids go into the statement as text, so the caller must already have quoted them and doubled
// the quotes inside them. The bound variant below needs no such preparation.
std::string employeePansOfListSql(const std::string& quotedIds) {
    return kEmployeePansSelect + quotedIds + ")";
}

std::vector<EmployeePan> employeePansOfList(db::Database& company, const std::string& quotedIds) {
    if (quotedIds.empty()) return {};
    db::Recordset rs = company.OpenRecordset(employeePansOfListSql(quotedIds));
    return employeePansOf(rs);
}

std::string employeePansBoundSql(std::size_t count) {
    return kEmployeePansSelect + db::Placeholders(count) + ")";
}

std::vector<EmployeePan> employeePansBound(db::Database& company,
                                           const std::vector<std::string>& ids) {
    // An empty list can match nobody, so it returns before a statement with an empty IN list is
    // built.
    if (ids.empty()) return {};
    std::vector<vb::Variant> values;
    for (const std::string& id : ids) values.emplace_back(id);
    // The number of placeholders and of values both come from ids, so they always agree.
    db::Recordset rs = company.OpenRecordsetWith(employeePansBoundSql(ids.size()), values);
    return employeePansOf(rs);
}

// The joins are inner ones, so an employee whose branch, department, designation or grade code has
// no match drops out of the list. The filter is appended directly after the last column name and
// must be empty or start with its own blank, as in " WHERE ...". A blank is put before the sort
// keys, which must bring their own ORDER BY.
std::string computationEmployeesSql(const std::string& passedEmpsFilter,
                                    const std::string& sortKeys) {
    return "SELECT Employee.EmpId, Employee.FName & ' ' & Employee.MName & ' ' & Employee.LName "
           "AS Name, BDescription, GDescription, DPDescription, DDescription FROM (((Employee "
           "INNER JOIN Branch ON Employee.BCode = Branch.BCode) INNER JOIN Department ON "
           "Employee.DPCode = Department.DPCode) INNER JOIN Designation ON Employee.DCode = "
           "Designation.DCode) INNER JOIN Grade ON Employee.GCode = Grade.GCode" +
           passedEmpsFilter + " " + sortKeys;
}

db::Recordset openComputationEmployees(db::Database& company, const std::string& passedEmpsFilter,
                                       const std::string& sortKeys) {
    return company.OpenRecordset(computationEmployeesSql(passedEmpsFilter, sortKeys));
}

db::Recordset openComputationLines(db::Database& temp, const std::string& empId) {
    return temp.OpenRecordset(kComputationLinesSql, vb::Variant(empId));
}

// A table name cannot be a bound parameter, so it is joined into the text and only the id is
// bound.
std::string employeeRowSql(const std::string& table) {
    return "SELECT * FROM " + table + " WHERE Empid = ?";
}

db::Recordset openEmployeeRow(db::Database& tds, const std::string& table,
                              const std::string& empId) {
    return tds.OpenRecordset(employeeRowSql(table), vb::Variant(empId));
}

void saveProjectionInformationMarks(db::Database& tds, const std::string& table,
                                    const std::string& empId,
                                    const ProjectionInformationMarks& marks) {
    db::Recordset rs = EditEmployeeRow(tds, table, empId);
    // Takes the recordset by reference, so each call changes the same row being edited. Columns
    // not named here keep their values.
    const auto set = [&rs](const char* column, bool on) { rs(column).Value(vb::Variant(on)); };
    set("Severe80DD", marks.Severe80DD);
    set("Paid80DDB", marks.Paid80DDB);
    set("VerySeniorPaid80DDB", marks.VerySeniorPaid80DDB);
    set("PhysicallyHandi80U", marks.PhysicallyHandi80U);
    set("PhysicallySever80U", marks.PhysicallySever80U);
    set("IsDirector", marks.IsDirector);
    set("IsNonMetro", marks.IsNonMetro);
    set("HRAMonthly", marks.HRAMonthly);
    set("IsManuallySurEcess", marks.IsManuallySurEcess);
    set("customisedtaxrate", marks.customisedtaxrate);
    // The rate is a number, not a mark, so it is set apart from the Boolean helper.
    rs("highertaxrate").Value(vb::Variant(marks.highertaxrate));
    rs.Update();
}

void saveRentFreeAccommodation(db::Database& tds, const std::string& table,
                               const std::string& empId,
                               const std::array<RentFreeMonth, 12>& months) {
    db::Recordset rs = EditEmployeeRow(tds, table, empId);
    for (int month = 1; month <= 12; ++month) {
        // The array counts from 0 and the columns from 1, so January is months[0] and goes to
        // LeasePaid_1, and December is months[11] and goes to LeasePaid_12. A caller that holds
        // the months from April onwards must reorder them first.
        const RentFreeMonth& r = months[static_cast<std::size_t>(month - 1)];
        const std::string m = std::to_string(month);
        rs("LeasePaid_" + m).Value(vb::Variant(r.leasePaid));
        rs("FurnitureCost_" + m).Value(vb::Variant(r.furnitureCost));
        rs("Furnished_UnFurnished_" + m).Value(vb::Variant(r.furnished));
        rs("Accom_UnAccom_" + m).Value(vb::Variant(r.accommodation));
        rs("New_Metro_UnMetro_" + m).Value(vb::Variant(r.cityClass));
        rs("Owned_Leased_" + m).Value(vb::Variant(r.leased));
    }
    // The values set in the loop are written together here, so leaving out this call would lose
    // all twelve months.
    rs.Update();
}

}  // namespace tds
