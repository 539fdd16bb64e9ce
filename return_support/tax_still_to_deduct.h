#pragma once
// The list of tax still to deduct, which the quarter dialog opens in the
// fourth quarter when an employee still has tax to deduct. The list belongs
// to the projection windows; it is reached through this opener so that the
// dialog does not depend on where the list is built. The host installs the
// opener; none installed opens nothing.
#include <functional>
#include <string>

namespace tds::db {
class Database;
}

namespace tds {

// The employees whose projection still leaves tax to deduct; in the fourth
// quarter the dialog's "&Ok" opens their list when there is any.
inline constexpr const char* kBalanceTaxCountSql =
    "select count(*) from newprojection1 where heading='Balance Tax Deductible' and TOTAL>0";
double balanceTaxCount(db::Database& temp);

// Shows the list modally with `selectedReport` as the report of one
// employee's projection; returns when the list has closed.
using TaxStillToDeductOpener = std::function<void(const std::string& selectedReport)>;

void setTaxStillToDeductOpener(TaxStillToDeductOpener opener);
void openTaxStillToDeduct(const std::string& selectedReport);

}  // namespace tds
