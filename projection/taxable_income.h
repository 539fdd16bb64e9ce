#pragma once
// Gross total income, taxable income and the tax on it by the year's slabs
// (nil band, 10%, 20%, 30%), the nil band widened by the employee's age
// category; and the small hooks the tax step shares: the rebate hooks and the
// tax already deducted in the payroll months.
#include <array>
#include <string>

#include "platform/vb/variant.h"

namespace tds {

// Step 12: T10 (income from salary, house property and other sources, not
// below 0), T12 (T10 less the chapter VI-A deduction T11, not below 0, to the
// nearest 10 rupees, or to the rupee with NearestNot10Setting) and T13 (the
// tax by slabs, to the rupee). A failing statement is reported and run again,
// at most three times in all; then the step gives up, rows already added stay.
void ProjectionCalculateTaxable(const std::string& empId);

// The taxable income rounded as T12 is: to 10 rupees, or to the rupee with
// NearestNot10Setting; half away from zero.
double RoundTaxableIncome(double income);

// Whether the nil band takes in the extra 20000 of an income not above
// 500000: the projection folds the rebate for small incomes into the slabs
// that way (up to 2000 less tax); Form 16 states the tax by the plain slabs
// and the rebate apart.
enum class SmallIncomeBand { Folded, Plain };

// The tax on a taxable income by the slabs, to the rupee: the nil band is
// 150000 plus 100000 (any employee, women as men), 150000 (senior citizen) or
// 350000 (very senior citizen), plus 20000 for the first two when the income
// is not above 500000 and the band is folded.
double TaxOnSlabs(double taxableIncome, bool senior, bool verySenior,
                  SmallIncomeBand band = SmallIncomeBand::Folded);

// Rebate hooks: no rebate is given through them; each returns Empty.
vb::Variant GetRebate2(double tax, const std::string& text1, const std::string& text2);
vb::Variant GetRebate3(double tax, const std::string& text1, const std::string& text2,
                       const std::string& text3);
vb::Variant GetRebate4(double taxableIncome, double tax);

// The tax deducted in the payroll months: the sum of the months of the
// employee's ProjectionMaster row T30 (0 without a row). `months` receives the
// twelve amounts by calendar month (element 0 is January; each Empty without a
// row). Errors rise.
using TdsMonths = std::array<vb::Variant, 12>;
double GetTDSDeductedMonthly(const std::string& empId, TdsMonths& months);
double GetTDSDeductedMonthly(const std::string& empId);

}  // namespace tds
