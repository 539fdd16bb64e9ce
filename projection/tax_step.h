#pragma once
// From the slab tax to the balance still to deduct: rebate, surcharge with
// marginal relief, education cess, the higher rate for an employee without a
// valid PAN, relief under section 89, the previous employer's TDS, the tax
// deducted in payroll and the balance (T14 to T14-4, T16, T17, T18, T28 to T31).
#include <string>

namespace tds {

// Step 13. `unusedFlag` and `declaredInvestments` are not read (the declared
// or actual choice is ConsiderDeclaredInvestments); `previousEmployer` takes
// the previous employer's TDS into the balance; `customisedTaxRate` applies the
// higher rate of 20% of taxable income when the PAN is not valid. A failing
// statement is reported and run again, at most three times in all; then the
// step gives up, leaving the rows written so far.
void projTaxYetTobeDeductedProc(const std::string& empId, bool unusedFlag, bool declaredInvestments,
                                bool previousEmployer, bool customisedTaxRate);

// The tax of an employee without a valid PAN at the higher rate: 20% of the
// taxable income, to the rupee. It takes the place of the slab tax with
// surcharge and cess (in T13 and T17 alike) when it is more.
double HigherRateTax(double taxableIncome);

// The tax on a taxable income of exactly one crore for the category: the
// surcharge above one crore may not take the tax beyond it plus the income
// above one crore.
double TaxAtOneCrore(bool senior, bool verySenior);

}  // namespace tds
