#pragma once
// One employee's Form 12BA statement of perquisites: a Perks12BA row with the
// employer and employee particulars, items 1 to 17 (value, amount paid by the
// employee, amount chargeable), the totals of items 18 and 19 and the
// declaration block. Item amounts come from his projection results as they
// stand; nothing is rounded or raised to 0. An item whose head has no result
// row is left unset. Nothing is trapped.
#include <string>
#include <vector>

#include "platform/vb/date.h"
#include "platform/vb/variant.h"

namespace tds {

// What the Form 12BA run gathers for one employee.
struct Perks12BAHeader {
    std::string empid;
    std::string Nameofemployer;
    std::string addressofemployer;
    std::string nameofemployee;
    std::string designationofemployee;
    std::string AssessmentYear;
    std::string TAN;
    std::string TDSCircle;
    std::string FinancialYear;
    std::string PANofEmp;
    vb::Variant GrossSalary;  // stored through its text form; a text with no number is 0
    double TaxDeductedFromSal = 0;
    double TaxpaidbyEmp = 0;  // the employee's own payment of tax on perquisites (not stored)
    std::string DateofPayment;
    bool IsDirector = false;
};

// The head code of each item 1 to 17 (item 1's replacement T2-3-1RFA and the
// several codes of item 16 are handled by the record).
const char* perquisiteItemCode(int item);

void GeneratePerks12Ab(const Perks12BAHeader& header, vb::Date dateOfIssue);
// The statement that empties the Temp DB's Perks12BA before a run writes its
// employees' statements.
inline constexpr const char* kClearPerks12BASql = "delete * from Perks12BA";

// The employer's address for the statement: the parts that are not blank,
// trimmed and joined with ", ".
std::string joinAddressParts(const std::vector<std::string>& parts);

}  // namespace tds
