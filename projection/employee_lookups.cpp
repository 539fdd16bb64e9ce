/*
 * Adds single items to an employee's results and answers small questions about him. The two steps
 * read their input from the declaration rows or from results already held, and write back through
 * UpdateToProjection. The two look-ups query different databases and differ on errors: the
 * children count hides them, the PAN look-up lets them rise.
 */
#include "projection/employee_lookups.h"

#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "projection/declaration_lookups.h"
#include "projection/result_rows.h"

namespace tds {

void projPreviousEmployerProc(const std::string& empId, bool previousEmployer, bool declared) {
    if (!previousEmployer) return;
    std::string description;
    // The remarks returned in description are not used; both rows below carry the fixed caption.
    const double amount = GetDeclaredAmount("T2-1-30", false, description, empId, declared);
    if (amount <= 0) return;
    UpdateToProjection("T2-1-30", amount, amount, "Previous Employer Income", empId, false);
    // Empty months go with the detail row, as only a year amount is known here. Total and taxable
    // are equal, so nothing of this income is exempt.
    UpdateToProjDetail(empId, MonthAmounts{}, amount, amount, MonthFlags{}, "T2-1-30",
                       "Previous Employer Income", "Salary", false, *context().TempDatabase);
}

void projSalaryAllSumm(const std::string& empId) {
    int line = 10;
    try {
        // T2-1-30, added by the previous employer step, falls under the first pattern, so this
        // must run after it.
        for (const auto& [pattern, code, text] :
             {std::tuple{"T2-1-*", "T2-1", "Salary"}, std::tuple{"T2-2-*", "T2-2", "Allowance"}}) {
            const ResultSums sums = SumOfResults(empId, pattern);
            line = 20;
            UpdateToProjection(code, sums.Total, sums.Taxable, text, empId, false);
        }
    } catch (const std::exception& e) {
        // The error ends here, so the projection goes on to its next step; a T2-1 total already
        // added stays.
        showTrappedError(e, TrapSite{.procedure = "projSalaryAllSumm", .module = "Module2"}, line);
    }
}

int GetChildrenCount(const std::string& empId) {
    try {
        auto rs = context().CompanyDatabase->OpenRecordset(
            "SELECT Children FROM EmpPP WHERE EmpId = ?", empId);
        if (rs.Eof()) return 0;
        return NZ(rs["Children"], 0).toLong();
    } catch (const std::exception&) {
        return 0;
    }
}

std::string GetEmployeePAN(const std::string& empId) {
    auto rs =
        context().TempDatabase->OpenRecordset("SELECT Pan FROM Employee WHERE EmpId = ?", empId);
    if (rs.Eof()) return "";
    return NZ(rs["Pan"], "").toString();
}

}  // namespace tds
