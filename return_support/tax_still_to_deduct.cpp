/*
 * A function-local static holds the one opener that the setter replaces and the open call reads,
 * so opening before one is set does nothing; the count comes from a query whose null reads as 0.
 */
#include "return_support/tax_still_to_deduct.h"

#include "core/value_helpers.h"
#include "platform/db/database.h"

namespace tds {

namespace {
TaxStillToDeductOpener& installed() {
    static TaxStillToDeductOpener opener;
    return opener;
}
}  // namespace

void setTaxStillToDeductOpener(TaxStillToDeductOpener opener) {
    installed() = std::move(opener);
}

void openTaxStillToDeduct(const std::string& selectedReport) {
    if (installed()) installed()(selectedReport);
}

double balanceTaxCount(db::Database& temp) {
    db::Recordset rs = temp.OpenRecordset(kBalanceTaxCountSql);
    return NZ(rs.Fields(0).Value(), vb::Variant(0)).toDouble();
}

}  // namespace tds
