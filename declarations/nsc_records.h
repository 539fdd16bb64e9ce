#pragma once
// The NSC purchases of an employee as the year's tblNSCData<AY> keeps them:
// one row per purchase (date or financial year as typed, amount, interest of
// the current year, completed years), in the order of the calculator's rows.
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/variant.h"

namespace tds {

// The year's table of NSC purchases, "tblNSCData" followed by the assessment year.
std::string nscDataTable(const std::string& assessmentYear);
// An employee's purchases (date, amount), his id bound, in the order stored:
// the rows belong to the window's rows by position.
std::string nscPurchasesSql(const std::string& assessmentYear);
db::Recordset openNscPurchases(db::Database& tds, const std::string& assessmentYear,
                               const std::string& empId);

// One purchase row as the calculator saves it.
struct NscPurchase {
    std::string date;
    vb::Variant investment, interestAmount, completedYears;
};
// Replaces the employee's purchases with `rows`, in their order, in one
// transaction on the TDS database: on a failure his old rows stay.
std::string clearNscPurchasesSql(const std::string& assessmentYear);
void replaceNscPurchases(db::Database& tds, const std::string& assessmentYear,
                         const std::string& empId, const std::vector<NscPurchase>& rows);

}  // namespace tds
