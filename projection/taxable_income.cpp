/*
 * Turns the income rows T2, T3 and T6 and the deduction T11 into gross income, rounded taxable
 * income and slab tax. The incomes must already be in the result rows, since each figure is
 * derived from the rows before it. The slab calculation treats an age category as a widening of
 * the nil band, taken off the 10% slab first. The payroll deduction is read separately, from the
 * employee's master row T30.
 */
#include "projection/taxable_income.h"

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "projection/employee_tests.h"
#include "projection/master_rows.h"
#include "projection/result_rows.h"

namespace tds {
namespace {

// The slab edges of the year.
constexpr double kNilBandStart = 150000;
constexpr double kSlab1End = 500000;
constexpr double kSlab2End = 1000000;
// How far the nil band reaches beyond 150000 by category, and the extra band
// for an income not above 500000.
constexpr double kVerySeniorExtension = 350000;
constexpr double kSeniorExtension = 150000;
constexpr double kGeneralExtension = 100000;
constexpr double kSmallIncomeExtension = 20000;

}  // namespace

// Rounding to tens scales down, rounds and scales back: 270005 becomes 27000.5, then 27001, then
// 270010.
double RoundTaxableIncome(double income) {
    if (context().NearestNot10Setting) return RoundOff(vb::Variant(income), 0);
    return RoundOff(vb::Variant(income / 10), 0) * 10;
}

double TaxOnSlabs(double ti, bool senior, bool verySenior, SmallIncomeBand band) {
    double extension = kGeneralExtension;
    // verySenior widens the band only when senior is set too, so callers must pass both flags for
    // a very senior citizen.
    if (senior) extension = verySenior ? kVerySeniorExtension : kSeniorExtension;
    // The extra band ends abruptly: a general income of 500000 is taxed 23000, but 500010 is taxed
    // 25002. Very senior citizens are left out because their nil band already reaches 500000.
    if (band == SmallIncomeBand::Folded && ti <= kSlab1End && !verySenior)
        extension += kSmallIncomeExtension;
    double slab1 = 0, slab2 = 0, slab3 = 0;
    if (ti > kNilBandStart) {
        const double part = ti > kSlab1End ? kSlab1End - kNilBandStart : ti - kNilBandStart;
        slab1 = 10.0 / 100 * CheckNegative(part - extension);
        // What the extension leaves of itself reaches into the second slab.
        extension = extension > part ? extension - part : 0;
    }
    if (ti > kSlab1End) {
        const double part = ti > kSlab2End ? kSlab2End - kSlab1End : ti - kSlab1End;
        slab2 = 20.0 / 100 * CheckNegative(part - extension);
    }
    if (ti > kSlab2End) slab3 = 30.0 / 100 * (ti - kSlab2End);
    // Rounding once, on the sum, keeps fractions of the separate slabs from being rounded twice.
    return RoundOff(vb::Variant(slab1 + slab2 + slab3), 0);
}

void ProjectionCalculateTaxable(const std::string& empId) {
    const TrapSite site{.procedure = "ProjectionCalculateTaxable", .module = "Module2"};
    const double gti =
        CheckNegative(TaxableOf("T2", empId) + TaxableOf("T3", empId) + TaxableOf("T6", empId));
    UpdateToProjection("T10", gti, gti, "Gross Total Income", empId, false);
    const double ti = RoundTaxableIncome(CheckNegative(gti - TaxableOf("T11", empId)));
    UpdateToProjection("T12", ti, ti, "Taxable Income", empId, false);
    bool senior = false, verySenior = false;
    // The age tests read the employee's date of birth: the statements that can fail.
    if (!retryStatement([&] { senior = IsSeniorCitizen(empId); }, site, 40)) return;
    // The second age test runs only for a senior, so verySenior can never be set alone. If either
    // test gives up, T10 and T12 stay and T13 is not written.
    if (senior && !retryStatement([&] { verySenior = IsVerySeniorCitizen(empId); }, site, 50))
        return;
    const double tax = TaxOnSlabs(ti, senior, verySenior);
    UpdateToProjection("T13", tax, tax, "Tax on Taxable Income", empId, false);
}

vb::Variant GetRebate2(double, const std::string&, const std::string&) {
    return {};
}

vb::Variant GetRebate3(double, const std::string&, const std::string&, const std::string&) {
    return {};
}

vb::Variant GetRebate4(double, double) {
    return {};
}

double GetTDSDeductedMonthly(const std::string& empId, TdsMonths& months) {
    // Clearing first keeps a caller's earlier amounts from surviving when the employee has no T30
    // row.
    months = TdsMonths{};
    std::vector<MasterRow> scratch;
    const MasterRow* row = FirstMasterRow(MasterRowsOf(empId, scratch), "T30");
    if (!row) return 0;
    double sum = 0;
    for (size_t m = 0; m < 12; ++m) {
        months[m] = vb::Variant(row->Amounts[m]);
        sum += row->Amounts[m];
    }
    return sum;
}

double GetTDSDeductedMonthly(const std::string& empId) {
    TdsMonths months;
    return GetTDSDeductedMonthly(empId, months);
}

}  // namespace tds
