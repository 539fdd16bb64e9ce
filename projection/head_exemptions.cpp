#include "projection/head_exemptions.h"

#include <exception>
#include <initializer_list>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/vb/strings.h"
#include "projection/exemption_rules.h"

namespace tds {
namespace {

// Which of a head's rows are summed before its taxable part is worked out.
enum class Sums { None, Total, TotalAndSecond, AllThree };

// Works out the head's taxable part from its inputs and its sums (the loan
// rule gives its total as well).
using Settle = void (*)(const HeadExemptionInputs& in, HeadTotals& t);

struct HeadRule {
    Sums sums;
    Settle settle;
};

// The rule of the numeric codes first to last.
struct CodeRule {
    long first, last;
    HeadRule rule;
};

void whollyTaxable(const HeadExemptionInputs&, HeadTotals& t) {
    t.Taxable = t.Total;
}

void nothingTaxable(const HeadExemptionInputs&, HeadTotals& t) {
    t.Taxable = 0;
}

// The allowances exempt up to a limit a month.
template <int Limit>
void monthlyLimit(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableWhenLimitPresent(in.Amounts, t.Total, Limit);
}

// The allowances exempt up to a limit a month only when the employee's
// exemption is claimed.
template <int Limit>
void monthlyLimitWhenExempt(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable =
        in.ExemptFlag ? ProjectionGetTaxableWhenLimitPresent(in.Amounts, t.Total, Limit) : t.Total;
}

// The children's education (100) and hostel (300) allowances, per child.
template <int PerChild>
void perChildLimit(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableWhenThreeRowsPresentWithLimit(in.Amounts, in.SecondRow,
                                                                  in.ThirdRow, t.Total, PerChild);
}

// Exempt when the employee's exemption is claimed.
void exemptWhenClaimed(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = in.ExemptFlag ? 0 : t.Total;
}

// Taxable only when the employee has chosen to have it taxed.
void taxableWhenVolunteered(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = GetVoluantryTaxable_True_False(in.EmpId) ? t.Total : 0;
}

// Gratuity: the part above 500000.
void gratuity(const HeadExemptionInputs&, HeadTotals& t) {
    t.Taxable = t.Total - GetMinValue({vb::Variant(500000.0), vb::Variant(t.Total)});
}

void houseRent(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetHRATaxable(
        t.Total, t.SecondTotal, in.City, in.SalaryForHRA, in.Amounts, in.SecondRow,
        in.SalaryMonths211, in.SalaryMonths212, in.SalaryMonths214, in.HRAMonthly, in.EmpId);
}

// No limit stands for these: paid less used for the year.
void paidLessUsed(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableWhenUsedPresent(in.Amounts, in.SecondRow, true,
                                                    std::to_string(in.HeadCode), 0, 0, t.Total);
}

void hillAreaOrSnowBound(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableHillhighAltitudeUncogenioalSnowBoundArea(in.Amounts,
                                                                             in.SecondRow, t.Total);
}

void borderOrRemoteArea(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance(
        in.Amounts, in.SecondRow, t.Total);
}

void tribalArea(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableTribalScheduledArea(in.Amounts, in.SecondRow, t.Total);
}

// Exempt up to 70% of the allowance, at most 72000.
void seventyPercentUpTo72000(const HeadExemptionInputs&, HeadTotals& t) {
    t.Taxable = t.Total - GetMinValue({vb::Variant(t.Total * 70 / 100), vb::Variant(72000.0)});
}

// Transport: 3200 a month for a disabled employee, else 19200 a year where the
// setting says so, else 1600 a month.
void transport(const HeadExemptionInputs& in, HeadTotals& t) {
    if (in.Disability)
        t.Taxable = ProjectionGetTaxableWhenLimitPresent(in.Amounts, t.Total, 3200);
    else if (context().TransportExemptSetting)
        t.Taxable = ProjectionGetTaxableWhenMaximamLimitPresent(in.Amounts, t.Total, 19200);
    else
        t.Taxable = ProjectionGetTaxableWhenLimitPresent(in.Amounts, t.Total, 1600);
}

void hillAreaOfTheArmedForces(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableHillhighAltitudeArmedForce(in.Amounts, in.SecondRow, t.Total);
}

// The allowances the user made exempt, within his limits.
void exemptWithinTheUsersLimits(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = ProjectionGetTaxableWhenUsedPresent(
        in.Amounts, in.SecondRow, in.NoMonthlyLimit, std::to_string(in.HeadCode),
        in.MaximumLimit.value_or(0), in.MonthlyLimit.value_or(0), t.Total);
}

// The concessional loan: its rule gives the total and the taxable part.
void concessionalLoan(const HeadExemptionInputs& in, HeadTotals& t) {
    const LoanTotals loan =
        GetLoanTotalAndTaxable(in.Amounts, in.SecondRow, in.ThirdRow, in.FourthLoanRow,
                               in.FifthLoanRow, in.SixthLoanRow, in.LoanBalancesFlag);
    t.Total = loan.Total;
    t.Taxable = loan.Taxable;
}

// Repayments of a house purchase and tuition fees deducted through the
// payroll: the rebate rules give them as negative figures; the head is kept
// with its sum and the part that counts, both positive.
void houseRepayment(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = -ProjectionGetRebateCostofNewHouseConstruction(in.Amounts);
}

void tuitionFees(const HeadExemptionInputs& in, HeadTotals& t) {
    t.Taxable = -ProjectionGetRebateUptoLimit(in.Amounts);
}

// The heads whose codes have a rule of their own, as the tax rules give them.
const CodeRule kCodeRules[] = {
    {215, 215, {Sums::Total, exemptWhenClaimed}},
    {2121, 2121, {Sums::Total, taxableWhenVolunteered}},
    {2125, 2125, {Sums::Total, gratuity}},
    {221, 221, {Sums::TotalAndSecond, houseRent}},
    {2210, 2215, {Sums::TotalAndSecond, paidLessUsed}},
    {2216, 2216, {Sums::TotalAndSecond, hillAreaOrSnowBound}},
    {2217, 2217, {Sums::TotalAndSecond, borderOrRemoteArea}},
    {2218, 2218, {Sums::TotalAndSecond, tribalArea}},
    {2219, 2219, {Sums::Total, seventyPercentUpTo72000}},
    {2220, 2220, {Sums::AllThree, perChildLimit<100>}},
    {2221, 2221, {Sums::AllThree, perChildLimit<300>}},
    {2222, 2222, {Sums::Total, monthlyLimitWhenExempt<1300>}},
    {2223, 2223, {Sums::Total, monthlyLimitWhenExempt<500>}},
    {2224, 2224, {Sums::Total, monthlyLimit<1300>}},
    {2225, 2225, {Sums::Total, transport}},
    {2226, 2226, {Sums::Total, monthlyLimit<800>}},
    {2228, 2228, {Sums::TotalAndSecond, hillAreaOfTheArmedForces}},
    {2229, 2229, {Sums::Total, monthlyLimit<4200>}},
    {2230, 2230, {Sums::Total, monthlyLimit<3250>}},
    {2242, 2251, {Sums::TotalAndSecond, exemptWithinTheUsersLimits}},
    {2315, 2315, {Sums::None, concessionalLoan}},
    {14111, 14111, {Sums::Total, houseRepayment}},
    {14131, 14131, {Sums::Total, tuitionFees}},
};

bool isAny(long code, std::initializer_list<long> codes) {
    for (long c : codes)
        if (c == code) return true;
    return false;
}

// The rule of a numeric head code: the codes settled without a sum (nothing
// of theirs is income), those summed and wholly exempt, those with a rule of
// their own, and every other code summed and wholly taxable.
const HeadRule& ruleFor(long code) {
    static const HeadRule neverCounted{Sums::None, nothingTaxable};
    static const HeadRule whollyExempt{Sums::Total, nothingTaxable};
    static const HeadRule taxable{Sums::Total, whollyTaxable};
    if (isAny(code, {2115, 2118, 2119, 2123, 2124, 2126, 2129, 2130, 227}) ||
        (code >= 61 && code <= 75))
        return neverCounted;
    if (isAny(code, {2110, 2113, 2122, 228, 229})) return whollyExempt;
    for (const CodeRule& r : kCodeRules)
        if (code >= r.first && code <= r.last) return r.rule;
    return taxable;
}

// The steps an error message names.
constexpr int kChoosingTheRule = 10;
constexpr int kSummingTheHead = 50;
constexpr int kSummingTheOtherRows = 60;
constexpr int kWorkingOutTheTaxablePart = 70;

}  // namespace

HeadTotals ReturnTotalAndTaxable(const HeadExemptionInputs& in) {
    HeadTotals t;
    bool totalTaken = false;
    int line = kChoosingTheRule;
    try {
        const HeadRule& rule = ruleFor(in.HeadCode);
        line = kSummingTheHead;
        if (rule.sums != Sums::None) {
            t.Total = GetTotals(in.Amounts);
            totalTaken = true;
        }
        line = kSummingTheOtherRows;
        if (rule.sums == Sums::TotalAndSecond || rule.sums == Sums::AllThree)
            t.SecondTotal = GetTotals(in.SecondRow);
        if (rule.sums == Sums::AllThree) t.ThirdTotal = GetTotals(in.ThirdRow);
        line = kWorkingOutTheTaxablePart;
        rule.settle(in, t);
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
