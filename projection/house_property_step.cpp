/*
 * Works out an employee's house property result (T3) and other-source income (T6) and writes both
 * to the projection. Declared amounts and housing loan interest are netted into one signed figure,
 * a loss being negative, and a shared helper stores the rows. T3 is written before T6 inside one
 * try block, so a failure in between leaves T3 stored without T6.
 */
#include "projection/house_property_step.h"

#include <cmath>
#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "projection/declaration_lookups.h"
#include "projection/engine_state.h"
#include "projection/result_rows.h"
#include "projection/valuations.h"

namespace tds {
namespace {

// The loss from a self-occupied house property allowed for the year.
constexpr double kHousePropertyLossCap = 200000;

void addOtherSourceRow(const std::string& empId, const std::string& code, double amount,
                       const std::string& extraText, const std::string& description) {
    UpdateToProjection(code, amount, amount, extraText, empId, false);
    // A zero amount still gets its projection row above; only the detail row is skipped.
    if (amount != 0)
        UpdateToProjDetail(empId, MonthAmounts{}, amount, amount, MonthFlags{}, code, description,
                           "Other Source", true, *context().TempDatabase);
}

}  // namespace

void projHousePropertyOtherSourceProc(const std::string& empId) {
    int line = 10;
    try {
        const bool declared = engineState().ConsiderDeclaredInvestments;
        double principal = 0, interest = 0;
        GetHousingLoanAmounts(empId, principal, interest);
        line = 20;
        std::string description;
        double house = -GetDeclaredAmount("T3", false, description, empId, declared) - interest;
        line = 30;
        // Only a loss is cut: 150000 declared plus 80000 loan interest gives -230000, which
        // becomes -200000.
        if (house < 0 && std::fabs(house) > kHousePropertyLossCap) house = -kHousePropertyLossCap;
        line = 40;
        // Subtracted after the cap, so a commercial 50000 takes -200000 on to -250000.
        house -= GetDeclaredAmount("T3Commercial", false, description, empId, declared);
        if (description.empty()) description = "House Property";
        line = 50;
        addOtherSourceRow(empId, "T3", house, description, description);
        line = 60;
        const double other = GetDeclaredAmount("T6", true, description, empId, declared);
        line = 70;
        addOtherSourceRow(empId, "T6", other, "Other Source", "Other Income");
    } catch (const std::exception& e) {
        showTrappedError(
            e, TrapSite{.procedure = "projHousePropertyOtherSourceProc", .module = "Module2"},
            line);
    }
}

}  // namespace tds
