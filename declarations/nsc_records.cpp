/*
 * Reads an employee's NSC purchases and replaces them as a whole. The table name comes from
 * nscDataTable, so reading, clearing and inserting use the same year's table.
 */
#include "declarations/nsc_records.h"

namespace tds {

std::string nscDataTable(const std::string& assessmentYear) {
    return "tblNSCData" + assessmentYear;
}

// Ordering by rowid returns the rows in the order replaceNscPurchases inserted them; without it
// the order would not be guaranteed.
std::string nscPurchasesSql(const std::string& assessmentYear) {
    return "SELECT dt, Investment FROM " + nscDataTable(assessmentYear) +
           " WHERE Empid = ? ORDER BY rowid";
}

db::Recordset openNscPurchases(db::Database& tds, const std::string& assessmentYear,
                               const std::string& empId) {
    return tds.OpenRecordset(nscPurchasesSql(assessmentYear), empId);
}

std::string clearNscPurchasesSql(const std::string& assessmentYear) {
    return "DELETE FROM " + nscDataTable(assessmentYear) + " WHERE Empid = ?";
}

void replaceNscPurchases(db::Database& tds, const std::string& assessmentYear,
                         const std::string& empId, const std::vector<NscPurchase>& rows) {
    const std::string table = nscDataTable(assessmentYear);
    // Clearing and inserting share the transaction, since a failure between them would otherwise
    // lose purchases. An empty list of rows just clears the employee's entries.
    db::inTransaction(tds, [&] {
        tds.Execute(clearNscPurchasesSql(assessmentYear), empId);
        for (const NscPurchase& row : rows)
            db::insertRow(tds, table,
                          {{"Empid", empId},
                           {"dt", row.date},
                           {"Investment", row.investment},
                           {"InterestAmount", row.interestAmount},
                           {"CompletedYrs", row.completedYears}});
    });
}

}  // namespace tds
