#include "return_support/tax_still_to_deduct.h"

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

}  // namespace tds
