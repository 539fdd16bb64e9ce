/*
 * Turns the tax on taxable income into the amount still to be deducted, writing each stage as a
 * result row. It starts from the T12, T13 and T14-1 rows, so the steps that write them must have
 * run before. From there it takes off the rebates, adds surcharge and cess, applies the higher
 * rate where the PAN is not valid, and then subtracts relief and the tax already deducted. Any
 * look-up that gives up ends the calculation there, leaving the rows written so far.
 */
#include "projection/tax_step.h"

#include <cmath>
#include <functional>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_lookups.h"
#include "projection/employee_tests.h"
#include "projection/engine_state.h"
#include "projection/result_rows.h"
#include "projection/taxable_income.h"

namespace tds {
namespace {

constexpr double kSurchargeThreshold = 10000000;  // one crore
constexpr double kSurchargeRate = 12;             // percent
constexpr double kCessRate = 3;                   // percent
constexpr double kHigherRate = 20;                // percent, without a valid PAN
// With NearestNot10Setting a yearly tax this close to the tax already deducted
// is taken as that tax.
constexpr double kSnapToDeducted = 4;

double numeric(const vb::Variant& v) {
    return v.isEmpty() || v.isNull() ? 0 : v.toDouble();
}

}  // namespace

double HigherRateTax(double taxableIncome) {
    return RoundOff(vb::Variant(kHigherRate * taxableIncome / 100), 0);
}

// The base of the marginal relief, so it has to agree with the slab rates behind T13; change both
// together.
double TaxAtOneCrore(bool senior, bool verySenior) {
    if (verySenior) return 2800000;
    if (senior) return 2820000;
    return 2825000;
}

void projTaxYetTobeDeductedProc(const std::string& empId, bool /*unusedFlag*/,
                                bool /*declaredInvestments*/, bool previousEmployer,
                                bool customisedTaxRate) {
    const TrapSite site{.procedure = "projTaxYetTobeDeductedProc", .module = "Module2"};
    auto run = [&](int line, const std::function<void()>& statement) {
        return retryStatement(statement, site, line);
    };

    const double income = TaxableOf("T12", empId);
    const double tax = TaxableOf("T13", empId);
    const double rebate1 = TaxableOf("T14-1", empId);
    const double rebate2 = numeric(GetRebate2(tax, "", ""));
    const double rebate3 = numeric(GetRebate3(tax, "", "", ""));
    const double rebate4 = numeric(GetRebate4(income, tax));
    const double rebates = rebate1 + rebate2 + rebate3 + rebate4;
    // T14 is capped at the tax, while T14-2 to T14-4 keep their full amounts and may add up to
    // more.
    const double rebate = GetMinValue({vb::Variant(tax), vb::Variant(rebates)});
    UpdateToProjection("T14", rebate, rebate, "Rebate", empId, false);
    UpdateToProjection("T14-2", rebate2, rebate2, "", empId, false);
    UpdateToProjection("T14-3", rebate3, rebate3, "", empId, false);
    UpdateToProjection("T14-4", rebate4, rebate4, "", empId, false);

    const double afterRebate = CheckNegative(vb::Variant(tax - rebates)).toDouble();
    const double surcharge = income > kSurchargeThreshold
                                 ? RoundOff(vb::Variant(kSurchargeRate / 100 * afterRebate), 0)
                                 : 0;
    double withSurcharge = afterRebate + surcharge;
    if (income > kSurchargeThreshold) {
        bool senior = false, verySenior = false;
        if (!run(70, [&] { verySenior = IsVerySeniorCitizen(empId); })) return;
        if (!verySenior && !run(71, [&] { senior = IsSeniorCitizen(empId); })) return;
        // Marginal relief: above one crore the tax grows by no more than the income.
        const double limit = TaxAtOneCrore(senior, verySenior) + (income - kSurchargeThreshold);
        withSurcharge = GetMinValue({vb::Variant(withSurcharge), vb::Variant(limit)});
    }
    UpdateToProjection("T16", withSurcharge - afterRebate, withSurcharge - afterRebate, "Surcharge",
                       empId, false);

    double deducted = 0;
    if (!run(90, [&] { deducted = GetTDSDeductedMonthly(empId); })) return;

    double payable = RoundOff(vb::Variant(withSurcharge + kCessRate / 100 * withSurcharge), 0);
    // A payable of 50003 against 50000 deducted becomes 50000, so no balance of a few rupees is
    // left over.
    if (context().NearestNot10Setting && payable != deducted &&
        std::fabs(deducted - payable) <= kSnapToDeducted)
        payable = deducted;
    UpdateToProjection("T17", payable, payable, "TaxIncludingSurcharge", empId, false);

    if (customisedTaxRate) {
        std::string pan;
        if (!run(130, [&] { pan = GetEmployeePAN(empId); })) return;
        if (!IsValidPAN(pan)) {
            const double higher = HigherRateTax(income);
            // Someone who owes nothing is not raised. Otherwise the flat 20% replaces the whole
            // tax, without surcharge or cess: income 500000 with 25750 payable becomes 100000. The
            // rows exist already, hence the updates.
            if (payable > 0 && payable < higher) {
                payable = higher;
                UpdateToProjection("T13", higher, higher, "Tax on Taxable Income", empId, true);
                UpdateToProjection("T16", 0, 0, "Surcharge", empId, true);
                UpdateToProjection("T17", higher, higher, "TaxIncludingSurcharge", empId, true);
            }
        }
    }

    // Relief is what the employee has shown, whatever the run's choice.
    double relief = 0;
    std::string description;
    if (!run(140, [&] { relief = GetDeclaredAmount("T18", false, description, empId, false); }))
        return;
    UpdateToProjection("T18", relief, relief, "Relief 89", empId, false);
    const double toDeduct = payable - relief;

    double previousTds = 0;
    // Without a previous employer the look-up is skipped and T28 is written as 0.
    if (previousEmployer && !run(160, [&] {
            previousTds = GetDeclaredAmount("T2-1-30TDS", false, description, empId,
                                            engineState().ConsiderDeclaredInvestments);
        }))
        return;
    UpdateToProjection("T28", previousTds, previousTds, "Tax Already by other", empId, false);
    UpdateToProjection("T29", toDeduct, toDeduct, "Tax to be deducted", empId, false);
    UpdateToProjection("T30", deducted, deducted, "Tax already deducted", empId, false);
    // Negative when more was deducted than is due. With 60000 payable, 5000 relief, 30000 deducted
    // and 10000 by the other employer it is 15000.
    const double balance = RoundOff(vb::Variant((toDeduct - deducted) - previousTds), 0);
    UpdateToProjection("T31", balance, balance, "Tax to be deducted", empId, false);
}

}  // namespace tds
