/*
 * Values an employee's loans and rent-free accommodation for the projection and looks up the
 * limits set for a code. Results go back through reference parameters, and some are left as the
 * caller set them when there is nothing to read. The two loan functions share one join and one
 * coverage filter and differ in the columns and loan kinds they sum. The accommodation value
 * depends on the salary details already stored, so those must be written before it is asked for.
 */
#include "projection/valuations.h"

#include <algorithm>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "projection/declaration_lookups.h"
#include "projection/result_rows.h"
#include "projection/run_tables.h"

namespace tds {
namespace {

// Only the payroll months count with actual coverage.
std::string coverageFilter() {
    // The text begins with AND, so it must follow the WHERE of the shared join and come before
    // GROUP BY.
    return engineState().ProjectedCoverage ? "" : " AND tblInterestFreeLoan.Remarks = 'Actual'";
}

const char* kLoanJoin =
    " FROM LoanDistribution INNER JOIN tblInterestFreeLoan ON LoanDistribution.LDID = "
    "tblInterestFreeLoan.LDID_F WHERE LoanDistribution.EmpId = ?";

// A sum over nothing but Null amounts is itself Null and counts as 0.
double rupees(const vb::Variant& sum) {
    return RoundOff(NZ(sum, 0), 0);
}

}  // namespace

// The perquisite is the interest in IntIncomeTax less the interest received, not below 0. Each sum
// is rounded before the subtraction: 1200.4 and 450.6 give 1200 - 451 = 749, where rounding only
// the difference would give 750.
void GetLoanPerkInterest(const std::string& empId, double& interest, double& perquisite) {
    interest = 0;
    perquisite = 0;
    if (!MayHaveLoans(empId)) return;
    auto rs = context().TempDatabase->OpenRecordset(
        std::string("SELECT Sum(IntReceived) AS R, Sum(IntIncomeTax) AS A") + kLoanJoin +
            coverageFilter() + " GROUP BY LoanDistribution.EmpId",
        empId);
    // Because of GROUP BY, no matching loan means no row at all, and both results keep the 0 set
    // above.
    if (rs.Eof()) return;
    const double atBankRate = rupees(rs["A"]);
    const double received = rupees(rs["R"]);
    interest = atBankRate;
    perquisite = RoundOff(CheckNegative(vb::Variant(atBankRate - received)), 0);
}

// Principal counts only loans marked '2', interest those marked '1' or '2'. Neither result is
// reset here, so the caller must set both beforehand; without a matching loan they keep that
// value.
void GetHousingLoanAmounts(const std::string& empId, double& principal, double& interest) {
    if (!MayHaveLoans(empId)) return;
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
    // The salary of each month and the year's taxable part over the detail
    // rows written so far, less a few items.
    MonthAmounts salary{};
    double yearTaxable = 0;
    WithResults(empId, [&](EmployeeResults& results) {
        results.sumOfDetails({"T2-1-6", "T2-1-28", "T2-1-3", "T2-1-17"}, salary, yearTaxable);
    });
    MonthAmounts monthSalary{};
    int paidMonths = 0;
    for (size_t m = 0; m < 12; ++m)
        if (salary[m] > 0) ++paidMonths;
    // The year's taxable salary is spread evenly over the months with pay: 360000 over 9 paid
    // months gives 40000 each, and the others stay 0. With no paid month the division is never
    // reached.
    for (size_t m = 0; m < 12; ++m)
        if (salary[m] > 0) monthSalary[m] = RoundOff(vb::Variant(yearTaxable / paidMonths), 0);

    db::Database& tds = *context().TdsDatabase;
    const std::string table = "RentFreeAccomdation" + context().AssessmentYear;
    auto rfa = tds.OpenRecordset("SELECT * FROM [" + table + "] WHERE Empid = ?", empId);
    // The rents and furniture costs by the run's one rule for the host's
    // amounts: a text that is no number is named with its column.
    auto amount = [&](const std::string& column) {
        return StoredAmount(rfa[column], tds, table, column);
    };
    if (!rfa.Eof()) {
        for (int m = 1; m <= 12; ++m) {
            const std::string n = std::to_string(m);
            const size_t i = static_cast<size_t>(m - 1);
            if (NZ(rfa["Accom_UnAccom_" + n], false).toBool()) {
                const double s = monthSalary[i];
                double v;
                if (!NZ(rfa["Owned_Leased_" + n], false).toBool()) {
                    const double cityClass = NZ(rfa["New_Metro_UnMetro_" + n], 0).toDouble();
                    // A Null class counts as 0 and so takes 15%. A month's salary of 40000 in
                    // class 1 gives 4000.
                    const double percent = cityClass == 0 ? 15 : cityClass == 1 ? 10 : 7.5;
                    v = percent * s / 100;
                } else {
                    // A leased month without its lease rent cannot be valued.
                    const vb::Variant& lease = rfa["LeasePaid_" + n];
                    // The lower of 15% of salary and the lease rent counts: for a salary of 40000
                    // and a rent of 5000, 5000 rather than 6000.
                    v = std::min(15 * s / 100,
                                 lease.isNull() ? lease.toDouble() : amount("LeasePaid_" + n));
                }
                // Furniture is added after the lease limit, so it can take the month above the
                // rent paid.
                if (NZ(rfa["Furnished_UnFurnished_" + n], false).toBool())
                    v += 10 * amount("FurnitureCost_" + n) / 100;
                monthValues[i] = v;
            }
            // This also runs for months without accommodation, so the caller must pass monthValues
            // and value filled with zeros, or old amounts enter the total.
            value += monthValues[i];
        }
    }
    // Only the total is rounded; the month values keep their fractions and may not add up to it
    // exactly.
    value = RoundOff(vb::Variant(value), 0);
    std::string description;
    const double rentPaid = GetDeclaredAmount("T2-3-1RentPaid", false, description, empId,
                                              engineState().ConsiderDeclaredInvestments);
    // Rent the employee paid lowers the perquisite, never below 0, while value stays the full
    // figure.
    perquisite = CheckNegative(vb::Variant(value - rentPaid)).toDouble();
}

void GetTDSSettingLimits(const std::string& code, double& maximum, double& monthly) {
    // A code without limits leaves both arguments untouched, so the caller's values serve as
    // defaults.
    if (const auto limits = SettingLimits(code)) {
        maximum = limits->first;
        monthly = limits->second;
    }
}

}  // namespace tds
