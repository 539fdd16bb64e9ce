#include "projection/tds_information.h"

#include "core/context.h"
#include "platform/db/database.h"

namespace tds {
namespace {

// The client formula: 30% above ten lakh on a fixed tax of 125000 below it,
// with surcharge and cess (factor 1.1536).
constexpr const char* kAverageRateClient = "OSTREL";
constexpr double kAverageRateBaseIncome = 1000000;
constexpr double kAverageRateBaseTax = 125000;
constexpr double kAverageRateFactor = 1.1536;

}  // namespace

double AverageTaxRate(double salaryIncome) {
    if (context().TdsCompanyNameSetting != kAverageRateClient) return 0;
    if (salaryIncome < kAverageRateBaseIncome) return 0;
    return 100 * kAverageRateFactor *
           ((salaryIncome - kAverageRateBaseIncome) * 0.3 + kAverageRateBaseTax) / salaryIncome;
}

void UpdateTdsInformation(const std::string& empId, double monthlyTax, double taxLiability,
                          int months, double balanceTax, double grossTotalIncome,
                          double salaryIncome) {
    const double averageRate = AverageTaxRate(salaryIncome);
    db::Database& company = *context().CompanyDatabase;
    company.Execute(
        "UPDATE tblTdsInformation SET TDS = ?, TotalLiablity = ?, BalanceTax = ?, NoofMonths = ?, "
        "GrossTotalInc = ?, AverageRate = ? WHERE Empid = ?",
        monthlyTax, taxLiability, balanceTax, months, grossTotalIncome, averageRate, empId);
    if (company.RecordsAffected() > 0) return;
    // A new row carries every figure at once: the host reads the gross total
    // income and the rate from the first run on.
    company.Execute(
        "INSERT INTO tblTdsInformation (empid, TDS, TotalLiablity, BalanceTax, NoofMonths, "
        "GrossTotalInc, AverageRate) VALUES (?, ?, ?, ?, ?, ?, ?)",
        empId, monthlyTax, taxLiability, balanceTax, months, grossTotalIncome, averageRate);
}

}  // namespace tds
