#include "projection/valuations.h"

#include <algorithm>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "projection/declaration_lookups.h"

namespace tds {
namespace {

// Only the payroll months count with actual coverage.
std::string coverageFilter() {
    return engineState().ProjectedCoverage ? "" : " AND tblInterestFreeLoan.Remarks = 'Actual'";
}

const char* kLoanJoin =
    " FROM LoanDistribution INNER JOIN tblInterestFreeLoan ON LoanDistribution.LDID = "
    "tblInterestFreeLoan.LDID_F WHERE LoanDistribution.EmpId = ?";

double rupees(const vb::Variant& sum) {
    return RoundOff(NZ(sum, 0), 0);
}

}  // namespace

void GetLoanPerkInterest(const std::string& empId, double& interest, double& perquisite) {
    auto rs = context().TempDatabase->OpenRecordset(
        std::string("SELECT Sum(IntReceived) AS R, Sum(IntIncomeTax) AS A") + kLoanJoin +
            coverageFilter() + " GROUP BY LoanDistribution.EmpId",
        empId);
    interest = 0;
    perquisite = 0;
    if (rs.Eof()) return;
    const double atBankRate = rupees(rs["A"]);
    const double received = rupees(rs["R"]);
    interest = atBankRate;
    perquisite = RoundOff(CheckNegative(vb::Variant(atBankRate - received)), 0);
}

void GetHousingLoanAmounts(const std::string& empId, double& principal, double& interest) {
    db::Database& temp = *context().TempDatabase;
    auto p = temp.OpenRecordset(std::string("SELECT Sum(ReceivedAmt) AS P") + kLoanJoin +
                                    coverageFilter() +
                                    " AND ISUS24NEW = '2' GROUP BY LoanDistribution.EmpId",
                                empId);
    if (!p.Eof()) principal = rupees(p["P"]);
    auto i = temp.OpenRecordset(std::string("SELECT Sum(IntReceived) AS I") + kLoanJoin +
                                    coverageFilter() +
                                    " AND ISUS24NEW IN ('1', '2') GROUP BY LoanDistribution.EmpId",
                                empId);
    if (!i.Eof()) interest = rupees(i["I"]);
}

void GetRentFreeAccommodationValue(const std::string& empId, MonthAmounts& monthValues,
                                   double& value, double& perquisite) {
    std::string sums;
    for (int m = 1; m <= 12; ++m) sums += "Sum([" + std::to_string(m) + "]), ";
    auto salary = context().TempDatabase->OpenRecordset(
        "SELECT " + sums +
            "Sum(x) FROM ProjDetail WHERE Empid = ? AND TblName NOT IN ('T2-1-6', 'T2-1-28', "
            "'T2-1-3', 'T2-1-17')",
        empId);
    MonthAmounts monthSalary{};
    int paidMonths = 0;
    for (int m = 0; m < 12; ++m)
        if (NZ(salary.Fields(m).Value(), 0).toDouble() > 0) ++paidMonths;
    const double yearTaxable = NZ(salary.Fields(12).Value(), 0).toDouble();
    for (int m = 0; m < 12; ++m)
        if (NZ(salary.Fields(m).Value(), 0).toDouble() > 0)
            monthSalary[static_cast<size_t>(m)] =
                RoundOff(vb::Variant(yearTaxable / paidMonths), 0);

    auto rfa = context().TdsDatabase->OpenRecordset(
        "SELECT * FROM [RentFreeAccomdation" + context().AssessmentYear + "] WHERE Empid = ?",
        empId);
    if (!rfa.Eof()) {
        for (int m = 1; m <= 12; ++m) {
            const std::string n = std::to_string(m);
            const size_t i = static_cast<size_t>(m - 1);
            if (NZ(rfa["Accom_UnAccom_" + n], false).toBool()) {
                const double s = monthSalary[i];
                double v;
                if (!NZ(rfa["Owned_Leased_" + n], false).toBool()) {
                    const double cityClass = NZ(rfa["New_Metro_UnMetro_" + n], 0).toDouble();
                    const double percent = cityClass == 0 ? 15 : cityClass == 1 ? 10 : 7.5;
                    v = percent * s / 100;
                } else {
                    // A leased month without its lease rent cannot be valued.
                    v = std::min(15 * s / 100, rfa["LeasePaid_" + n].toDouble());
                }
                if (NZ(rfa["Furnished_UnFurnished_" + n], false).toBool())
                    v += 10 * NZ(rfa["FurnitureCost_" + n], 0).toDouble() / 100;
                monthValues[i] = v;
            }
            value += monthValues[i];
        }
    }
    value = RoundOff(vb::Variant(value), 0);
    std::string description;
    const double rentPaid = GetDeclaredAmount("T2-3-1RentPaid", false, description, empId,
                                              engineState().ConsiderDeclaredInvestments);
    perquisite = CheckNegative(vb::Variant(value - rentPaid)).toDouble();
}

void GetTDSSettingLimits(const std::string& code, double& maximum, double& monthly) {
    auto rs = context().TdsDatabase->OpenRecordset(
        "SELECT MaximumExemption, MonthlyExemption FROM [TDSSettings" + context().AssessmentYear +
            "] WHERE TDSCode = ?",
        code);
    if (rs.Eof()) return;
    maximum = NZ(rs["MaximumExemption"], 0).toDouble();
    monthly = NZ(rs["MonthlyExemption"], 0).toDouble();
}

}  // namespace tds
