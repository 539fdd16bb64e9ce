#include "projection/head_exemptions.h"

#include <algorithm>
#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/vb/strings.h"
#include "projection/exemption_rules.h"

namespace tds {
namespace {

bool isAny(long code, std::initializer_list<long> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool between(long code, long first, long last) {
    return code >= first && code <= last;
}

// The codes that are settled without a sum: nothing of theirs is income.
bool neverCounted(long code) {
    return isAny(code, {2115, 2118, 2119, 2123, 2124, 2126, 2129, 2130, 227}) ||
           between(code, 61, 75);
}

// The codes that are summed and wholly exempt.
bool whollyExempt(long code) {
    return isAny(code, {2110, 2113, 2122, 228, 229});
}

}  // namespace

HeadTotals ReturnTotalAndTaxable(const HeadExemptionInputs& in) {
    HeadTotals t;
    bool totalTaken = false;
    int line = 10;
    try {
        const long code = in.HeadCode;
        const MonthRow* amounts = in.Amounts;
        auto sum = [&] {
            t.Total = GetTotals(amounts);
            totalTaken = true;
        };
        line = 20;
        if (neverCounted(code)) return t;
        if (code == 2315) {
            line = 30;
            const LoanTotals loan =
                GetLoanTotalAndTaxable(amounts, in.SecondRow, in.ThirdRow, in.FourthLoanRow,
                                       in.FifthLoanRow, in.SixthLoanRow, in.LoanBalancesFlag);
            t.Total = loan.Total;
            t.Taxable = loan.Taxable;
            return t;
        }
        if (code == 14111 || code == 14131) {
            // Repayments of a house purchase and tuition fees deducted through
            // the payroll: the rebate rules give them as negative figures; the
            // head is kept with its sum and the part that counts, both positive.
            line = 40;
            sum();
            t.Taxable = code == 14111 ? -ProjectionGetRebateCostofNewHouseConstruction(amounts)
                                      : -ProjectionGetRebateUptoLimit(amounts);
            return t;
        }
        line = 50;
        sum();
        const double total = t.Total;
        if (whollyExempt(code)) return t;  // Taxable stays 0
        line = 60;
        switch (code) {
            case 215:
                t.Taxable = in.ExemptFlag ? 0 : total;
                break;
            case 2121:
                t.Taxable = GetVoluantryTaxable_True_False(in.EmpId) ? total : 0;
                break;
            case 2125:
                t.Taxable = total - GetMinValue({vb::Variant(500000.0), vb::Variant(total)});
                break;
            case 221:
                t.SecondTotal = GetTotals(in.SecondRow);
                line = 70;
                t.Taxable =
                    ProjectionGetHRATaxable(total, t.SecondTotal, in.City, in.SalaryForHRA, amounts,
                                            in.SecondRow, in.SalaryMonths211, in.SalaryMonths212,
                                            in.SalaryMonths214, in.HRAMonthly, in.EmpId);
                break;
            case 2216:
                t.SecondTotal = GetTotals(in.SecondRow);
                t.Taxable = ProjectionGetTaxableHillhighAltitudeUncogenioalSnowBoundArea(
                    amounts, in.SecondRow, total);
                break;
            case 2217:
                t.SecondTotal = GetTotals(in.SecondRow);
                t.Taxable = ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance(
                    amounts, in.SecondRow, total);
                break;
            case 2218:
                t.SecondTotal = GetTotals(in.SecondRow);
                t.Taxable = ProjectionGetTaxableTribalScheduledArea(amounts, in.SecondRow, total);
                break;
            case 2219:
                t.Taxable =
                    total - GetMinValue({vb::Variant(total * 70 / 100), vb::Variant(72000.0)});
                break;
            case 2220:
            case 2221:
                t.SecondTotal = GetTotals(in.SecondRow);
                t.ThirdTotal = GetTotals(in.ThirdRow);
                t.Taxable = ProjectionGetTaxableWhenThreeRowsPresentWithLimit(
                    amounts, in.SecondRow, in.ThirdRow, total, code == 2220 ? 100 : 300);
                break;
            case 2222:
            case 2223:
                t.Taxable = !in.ExemptFlag ? total
                                           : ProjectionGetTaxableWhenLimitPresent(
                                                 amounts, total, code == 2222 ? 1300 : 500);
                break;
            case 2224:
                t.Taxable = ProjectionGetTaxableWhenLimitPresent(amounts, total, 1300);
                break;
            case 2225:
                if (in.Disability)
                    t.Taxable = ProjectionGetTaxableWhenLimitPresent(amounts, total, 3200);
                else if (context().TransportExemptSetting)
                    t.Taxable = ProjectionGetTaxableWhenMaximamLimitPresent(amounts, total, 19200);
                else
                    t.Taxable = ProjectionGetTaxableWhenLimitPresent(amounts, total, 1600);
                break;
            case 2226:
                t.Taxable = ProjectionGetTaxableWhenLimitPresent(amounts, total, 800);
                break;
            case 2228:
                t.SecondTotal = GetTotals(in.SecondRow);
                t.Taxable =
                    ProjectionGetTaxableHillhighAltitudeArmedForce(amounts, in.SecondRow, total);
                break;
            case 2229:
                t.Taxable = ProjectionGetTaxableWhenLimitPresent(amounts, total, 4200);
                break;
            case 2230:
                t.Taxable = ProjectionGetTaxableWhenLimitPresent(amounts, total, 3250);
                break;
            default:
                if (between(code, 2210, 2215)) {
                    // No limit stands for these: paid less used for the year.
                    t.SecondTotal = GetTotals(in.SecondRow);
                    t.Taxable = ProjectionGetTaxableWhenUsedPresent(
                        amounts, in.SecondRow, true, std::to_string(code), 0, 0, total);
                } else if (between(code, 2242, 2251)) {
                    t.SecondTotal = GetTotals(in.SecondRow);
                    t.Taxable = ProjectionGetTaxableWhenUsedPresent(
                        amounts, in.SecondRow, in.NoMonthlyLimit, std::to_string(code),
                        in.MaximumLimit.value_or(0), in.MonthlyLimit.value_or(0), total);
                } else {
                    t.Taxable = total;
                }
        }
        return t;
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "ReturnTotalAndTaxable", .module = "Module1"},
                         line);
        // A head whose rule failed stays taxable, never wholly exempt.
        if (totalTaken) t.Taxable = t.Total;
        return t;
    }
}

}  // namespace tds
