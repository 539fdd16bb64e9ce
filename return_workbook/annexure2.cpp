#include "return_workbook/annexure2.h"

#include "return_workbook/frm_quarterly_return.h"

namespace tds {

namespace {
std::shared_ptr<AnnexureIIRoutines>& installed() {
    static std::shared_ptr<AnnexureIIRoutines> routines = std::make_shared<AnnexureIIRoutines>();
    return routines;
}
}  // namespace

std::string AnnexureIIRoutines::ReturnYearlyEmpIds(FrmQuarterlyReturn&) {
    return "";
}

void AnnexureIIRoutines::WriteAnnexure2Row(FrmQuarterlyReturn& window, const std::string&,
                                           const std::string&) {
    ++window.SalaryLastRow;
}

void AnnexureIIRoutines::PutBalanceEmpSalaryRecords(FrmQuarterlyReturn&) {}

void setAnnexureIIRoutines(std::shared_ptr<AnnexureIIRoutines> routines) {
    installed() = routines ? std::move(routines) : std::make_shared<AnnexureIIRoutines>();
}

AnnexureIIRoutines& annexureIIRoutines() {
    return *installed();
}

}  // namespace tds
