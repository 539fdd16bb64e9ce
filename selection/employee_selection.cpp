/*
 * Runs the constraint dialog and then the employee dialog, feeding the ticked constraints and the
 * financial year's months from the first into the second, and copies out the filter that results.
 * The helpers turn an assessment year into payroll months and a pay-code collection into SQL text.
 */
#include "selection/employee_selection.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "selection/list_utilities.h"

namespace tds {

std::string firstMonthOfYear(const std::string& assessmentYear) {
    // For "20162017" the left four digits give 2016, less 1 is 2015, and "04" makes 201504.
    return std::to_string(static_cast<long>(vb::Val(vb::Left(assessmentYear, 4))) - 1) + "04";
}

std::string lastMonthOfYear(const std::string& assessmentYear) {
    return std::to_string(static_cast<long>(vb::Val(vb::Right(assessmentYear, 4))) - 1) + "03";
}

std::string payCodeList(vb::Collection& payCodes) {
    std::string list;
    for (auto& entry : payCodes) {
        auto item = std::dynamic_pointer_cast<ClsColValue>(entry.item.toObject());
        if (!item) continue;
        if (!list.empty()) list += ",";
        // The key must be at least as long as the prefix, or substr throws.
        list += sqlQuoted(item->Key().substr(kListKeyPrefix.size()));
    }
    return list;
}

EmployeeSelection SelectEmployeesForRun(const EmployeeSelectionRequest& request) {
    EmployeeSelection result;
    FrmSelectConstraints constraints;
    constraints.ShowModal();
    // A fresh result already has cancelled set, so returning it untouched reports the Cancel.
    if (constraints.Cancelled) return result;

    FrmSelectEmployees employees;
    employees.FromMonths = true;
    employees.FromMonth = firstMonthOfYear(context().AssessmentYear);
    employees.ToMonth = lastMonthOfYear(context().AssessmentYear);
    employees.Branches = constraints.Branches;
    employees.Departments = constraints.Departments;
    employees.Grades = constraints.Grades;
    employees.Designations = constraints.Designations;
    employees.AOPId = request.payCodes;
    employees.ReportName = request.reportName;
    employees.ForceFNFEmployees = request.forceFnfEmployees;
    employees.ShowModal();
    if (employees.Cancelled) {
        if (employees.Loaded()) employees.Unload();
        return result;
    }
    result.cancelled = false;
    // The choices are copied before the dialog is unloaded.
    result.employees = employees.Employees;
    result.reportName = employees.ReportName;
    if (employees.Loaded()) employees.Unload();
    return result;
}

}  // namespace tds
