#pragma once
// What one projection run shares between its steps: the run's two choices
// every step reads (declared or actual investments, projected or actual
// coverage) and the declaration-head catalogue loaded once per run.
#include <array>
#include <string>
#include <unordered_map>

#include "heads/declaration_heads.h"

namespace tds {

// Twelve amounts and twelve month flags indexed by calendar month (element 0 is
// January), as the steps hand them to the detail rows.
using MonthAmounts = std::array<double, 12>;
using MonthFlags = std::array<std::string, 12>;

struct ProjectionEngineState {
    bool ConsiderDeclaredInvestments = false;
    bool ProjectedCoverage = false;
    DeclarationHeadsTable DeclarationHeads;
    // The catalogue's caption of each code, as LoadHeadAliases read it.
    std::unordered_map<std::string, std::string> DeclarationCaptions;
    // The monthly basic, dearness allowance and T2-1-4 salary of the employee
    // being projected: the salary step keeps them for the house-rent rule.
    MonthAmounts SalaryMonths211{};
    MonthAmounts SalaryMonths212{};
    MonthAmounts SalaryMonths214{};
    // Whether the sheet lines are written with their employee's projected and
    // actual months (the run's NewProjection1 has those columns); when not,
    // the run sets the months after its employees, as for sheets written
    // otherwise.
    bool SheetMonthsAtInsert = true;
    // Counts the employee projections; non-zero while one is going on. The
    // projection writes nothing to the TDS database, so what an employee's
    // steps read of it stays as it was for the whole of his projection.
    unsigned long EmployeeProjection = 0;
    bool InEmployeeProjection = false;
};

// The one engine state; it keeps the last employee's values between runs.
ProjectionEngineState& engineState();
void resetEngineState();

}  // namespace tds
