#pragma once
// The head exemption dispatcher: every salary, allowance, investment and
// professional-tax head of a projection passes through ReturnTotalAndTaxable,
// which adds up the head's monthly amounts and decides by the numeric head code
// (the head code without "[", "-", "]", "T" and "Q": T2-2-1 -> 221) how much of
// the total is taxable, settling the simple codes itself and handing the others
// to their exemption rules (NumericHeadCode of the head codes).
#include <optional>
#include <string>

#include "projection/month_row.h"

namespace tds {

// The dispatcher's inputs; a caller fills what its heads need and leaves the
// rest at the defaults. Rows left null are absent.
struct HeadExemptionInputs {
    long HeadCode = 0;
    const MonthRow* Amounts = nullptr;
    const MonthRow* SecondRow = nullptr;  // rent, area codes, first child, amounts used
    const MonthRow* ThirdRow = nullptr;   // second child
    std::string City;
    double SalaryForHRA = 0;
    bool Disability = false;
    bool ExemptFlag = false;
    const MonthRow* FourthLoanRow = nullptr;
    const MonthRow* FifthLoanRow = nullptr;
    const MonthRow* SixthLoanRow = nullptr;
    bool LoanBalancesFlag = false;
    const MonthRow* SalaryMonths211 = nullptr;
    const MonthRow* SalaryMonths212 = nullptr;
    const MonthRow* SalaryMonths214 = nullptr;
    std::string EmpId;
    bool HRAMonthly = false;
    bool NoMonthlyLimit = true;
    std::optional<double> MaximumLimit;
    std::optional<double> MonthlyLimit;
};

struct HeadTotals {
    double Total = 0;
    double Taxable = 0;
    double SecondTotal = 0;
    double ThirdTotal = 0;
};

// Total and taxable part of one head. An error shows the dispatcher's message;
// the head then keeps the sums already taken and stays wholly taxable.
HeadTotals ReturnTotalAndTaxable(const HeadExemptionInputs& in);

}  // namespace tds
