#pragma once
// The exemption rules that turn a head's monthly amounts into its taxable part:
// the house-rent allowance, allowances exempt as far as they were used or up
// to a monthly or yearly limit, the area and altitude allowances, the children
// allowances, the voluntary-payment test, the concessional-loan perquisite,
// and the rebate and chapter VI-A deduction limits.
//
// Rows are read by their numeric readings. A rule that traps its errors shows
// the component's error message and gives the taxable part the head would
// have without any exemption (`taxableOnFailure`): a failing rule must never
// make a head wholly exempt, which would understate the tax.
#include <string>
#include <string_view>

#include "projection/month_row.h"

namespace tds {

// The sum of the numeric readings of a row; 0 (after the message) when the row
// is absent or holds a value without a reading.
double GetTotals(const MonthRow* row);

// House-rent allowance: the allowance less the least of rent above 10% of
// salary, 50% (metro) or 40% of salary, and the allowance; yearly, or month by
// month from the three salary rows. Rounded to the rupee. Leaves the working as
// the employee's "HRA" projection note. Traps nothing.
double ProjectionGetHRATaxable(double allowanceReceived, double rentPaid, std::string city,
                               double salary, const MonthRow* allowanceMonths,
                               const MonthRow* rentMonths, const MonthRow* salaryMonths211,
                               const MonthRow* salaryMonths212, const MonthRow* salaryMonths214,
                               bool hraMonthly, const std::string& empId);

// Paid less used, yearly within the maximum limit or month by month within the
// monthly limit; not below 0.
double ProjectionGetTaxableWhenUsedPresent(const MonthRow* paid, const MonthRow* used, bool yearly,
                                           std::string_view headCode, double maximumLimit,
                                           double monthlyLimit, double taxableOnFailure);
// Exempt up to `monthlyLimit` a month (negative months exempt nothing).
double ProjectionGetTaxableWhenLimitPresent(const MonthRow* amounts, double total,
                                            int monthlyLimit);
// Exempt up to `yearlyLimit` for the year.
double ProjectionGetTaxableWhenMaximamLimitPresent(const MonthRow* amounts, double total,
                                                   double yearlyLimit);
// Border, remote, difficult or disturbed area: 1300/1100/1050/750/300/200 a
// month by area code 0..5.
double ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance(const MonthRow* amounts,
                                                                       const MonthRow* codes,
                                                                       double total);
// Tribal or scheduled area: 200 a month for the codes 0..8.
double ProjectionGetTaxableTribalScheduledArea(const MonthRow* amounts, const MonthRow* codes,
                                               double total);
// Children education (100) and hostel (300) allowances: one limit a month per
// child, for up to two children.
double ProjectionGetTaxableWhenThreeRowsPresentWithLimit(const MonthRow* amounts,
                                                         const MonthRow* firstChild,
                                                         const MonthRow* secondChild, double total,
                                                         int perChildLimit);
// Hill or high-altitude area: 800/3000/300 a month by code 0..2.
double ProjectionGetTaxableHillhighAltitudeUncogenioalSnowBoundArea(const MonthRow* amounts,
                                                                    const MonthRow* codes,
                                                                    double total);
// High altitude for the armed forces: 1060/1600 a month by code 0..1.
double ProjectionGetTaxableHillhighAltitudeArmedForce(const MonthRow* amounts,
                                                      const MonthRow* codes, double total);
// Whether the payment of salary head T2-1-21 is taxable: not when it was made to
// the employee's widow or legal heirs. A failure counts as taxable.
bool GetVoluantryTaxable_True_False(const std::string& empId);

// The concessional-loan perquisite: 10% and 13% a year on the two kinds of
// loan, in the months the balances together exceed 20000, less the interest
// the employee paid. Rounded to the rupee.
struct LoanTotals {
    double Total = 0;
    double Taxable = 0;
};
LoanTotals GetLoanTotalAndTaxable(const MonthRow* firstKindLoan, const MonthRow* secondKindLoan,
                                  const MonthRow* interestPaid1, const MonthRow* interestPaid2,
                                  const MonthRow* secondKindRepaid, const MonthRow* firstKindRepaid,
                                  bool balancesFlowMonthly);

// Investment rebates: minus the sum (house purchase or construction; no limit
// of its own) and minus the smaller of the sum and 24000 (tuition fees).
double ProjectionGetRebateCostofNewHouseConstruction(const MonthRow* amounts);
double ProjectionGetRebateUptoLimit(const MonthRow* amounts);

// Chapter VI-A limits.
double GetMediclaimDeduction(bool apply, const vb::Variant& ownCover,
                             const vb::Variant& othersCover, const vb::Variant& seniorCover,
                             const std::string& empId);
double GetDisabledDependentDeduction(const vb::Variant& amountSpent, bool severe);
double GetSpecifiedDiseaseDeduction(const vb::Variant& amountSpent,
                                    const vb::Variant& insuranceReceived, bool senior,
                                    std::string_view residentialStatus, bool verySenior);
double GetDeductionInFull(const vb::Variant& amount);
double GetRentPaidDeduction(double totalIncome, double rentPaid);
double GetSelfDisabilityDeduction(bool disabled, bool severe);

}  // namespace tds
