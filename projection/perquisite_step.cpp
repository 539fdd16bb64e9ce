/*
 * Values an employee's perquisites and writes them as result rows, with a value and a taxable part
 * for each. projPerksProc first goes through the head list, using declared amounts and the
 * valuations, then through the payroll rows under T2-3, and adds both into the T2-3 total.
 * GetMotorCarPerkValue supplies the car's value from the month columns of the year's motor-car
 * table. ApplyHRAExemptionSplit stands apart: it takes the HRAExemption amount from the master
 * rows and books it as an allowance.
 */
#include "projection/perquisite_step.h"

#include <algorithm>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "projection/declaration_lookups.h"
#include "projection/exemption_rules.h"
#include "projection/month_filling.h"
#include "projection/result_rows.h"
#include "projection/run_tables.h"
#include "projection/valuations.h"

namespace tds {
namespace {

double minOf(double a, double b) {
    return GetMinValue({vb::Variant(a), vb::Variant(b)});
}

// The perquisites valued from a declared charge less what the employee pays.
constexpr long kChargedItems[] = {10, 11, 6, 16, 13, 7, 9, 8, 4, 5, 14, 35};

}  // namespace

void projPerksProc(const std::string& empId, bool declared, bool reimbursementByActualBills) {
    db::Database& temp = *context().TempDatabase;
    // For amounts whose description is not wanted; the branches that keep the description call
    // GetDeclaredAmount themselves.
    auto decl = [&](const std::string& key) {
        std::string unused;
        return GetDeclaredAmount(key, false, unused, empId, declared);
    };
    double sumTotal = 0, sumTaxable = 0;

    // A. The head list.
    for (const HeadRow& head : PerquisiteHeads(temp)) {
        const long n = head.Id;
        const std::string code = "T2-3-" + std::to_string(n);
        // Starts at 0 for each head, so a number without a branch below keeps v at 0 and gets no
        // row.
        double v = 0, x = 0;
        std::string description;
        if (n == 1) {
            MonthAmounts work{};
            double value = 0, taxablePart = 0;
            GetRentFreeAccommodationValue(empId, work, value, taxablePart);
            const double manual = decl("T2-3-1(ManuallyTaxable)");
            const double rentPaid = decl("T2-3-1RentPaid");
            // The declared amount comes on top of the valued accommodation, and the rent paid is
            // set against the declared amount only, not against taxablePart.
            v = value + manual;
            x = taxablePart + CheckNegative(manual - rentPaid);
        } else if (code == "T2-3-3") {
            MonthAmounts work{};
            double value = 0, unusedTaxable = 0;
            GetMotorCarPerkValue(empId, work, value, unusedTaxable);
            const double manual = decl("T2-3-3AmtTaxable");
            // Unlike the accommodation, a declared car amount above 0 replaces the value worked
            // out from the months instead of adding to it. What was received is then taken off
            // whichever was chosen.
            v = manual > 0 ? manual : value;
            x = CheckNegative(v - decl("T2-3-3AmtReceived"));
        } else if (n == 15) {
            double interest = 0, perquisite = 0;
            GetLoanPerkInterest(empId, interest, perquisite);
            const double charged = decl("T2-3-15INTC");
            v = interest + charged;
            // The interest received reduces only the declared charge; the perquisite from the
            // loans enters in full.
            x = perquisite + CheckNegative(charged - decl("T2-3-15INTR"));
        } else if (std::find(std::begin(kChargedItems), std::end(kChargedItems), n) !=
                   std::end(kChargedItems)) {
            std::string unused;
            v = GetDeclaredAmount(code + "Charged", false, description, empId, declared);
            x = CheckNegative(v - decl(code + "Received"));
        } else if (n == 34) {
            v = decl("T2-3-34");
            x = v;
        } else if (n == 17) {
            v = GetDeclaredAmount("T2-3-17", false, description, empId, declared);
            x = v;
        }
        // The value decides, not the taxable part: a head valued at 0 leaves no row and adds
        // nothing to the totals.
        if (v != 0) {
            UpdateToProjection(code, v, x, "", empId, false);
            sumTotal += v;
            sumTaxable += x;
            UpdateToProjDetail(empId, MonthAmounts{}, v, x, MonthFlags{}, code,
                               description.empty() ? head.Head : description, "Perks", true, temp);
        }
    }

    // B. Perquisites paid through the payroll.
    for (MasterRow& row : ReadMasterRows(temp, "T2-3-*", empId)) {
        const std::string& code = row.TblName;
        // A copy, because the limits below may overwrite all twelve months while the row keeps its
        // stored bills.
        MonthAmounts exemption = row.Exemptions;
        double maximum = 0, monthly = 0;
        GetTDSSettingLimits(code, maximum, monthly);
        if (!reimbursementByActualBills) {
            // Without actual bills the limit takes the place of the bills in every month. The
            // monthly limit goes first; else a yearly maximum of 15000 gives 15000 / 12 = 1250 a
            // month. With neither above 0 the stored bills stay.
            const double limit = monthly > 0 ? monthly : maximum / 12;
            if (limit > 0) exemption.fill(RoundOff(vb::Variant(limit), 2));
        }
        MonthFlags flags;
        // Has to come before the amounts are copied into a MonthRow, or the projected months would
        // be missing from the total.
        FillWhenProjected(row, FirstMonthAfter(row.ToMonth), flags);
        const MonthRow amounts = MonthRow::months(row.Amounts);
        const MonthRow bills = MonthRow::months(exemption);
        double v = GetTotals(&amounts);
        const double e = GetTotals(&bills);
        double limit;
        if (code == "T2-3-32" && reimbursementByActualBills) {
            // Both declared amounts raise what the bills allow, but only the first raises the
            // ceiling. With a maximum of 15000, bills of 10000, noLimit 2000 and full 1000, the
            // two sides are 17000 and 13000.
            const double noLimit = decl("MedFullExmp-NoLimit");
            const double full = decl("MedFullExmp");
            limit = minOf(maximum + noLimit, e + noLimit + full);
        } else {
            limit = minOf(e, maximum);
        }
        // A limit of 0, as when there are no bills, leaves the whole value taxable.
        double x = limit == 0 ? v : CheckNegative(v - minOf(v, limit));
        // The head list has no branch for 30, so its declared amounts enter here. They are added
        // after the limit, which therefore covers the payroll part alone, while the tax-free
        // amount is taken off the two taxable parts together.
        if (code == "T2-3-30") {
            const double charged = decl("T2-3-30Charged");
            const double received = decl("T2-3-30Received");
            const double taxFree = decl("T2-3-30TaxFree");
            v += charged;
            x = CheckNegative(x + CheckNegative(charged - received) - taxFree);
        }
        if (v != 0) {
            UpdateToProjection(code, v, x, row.Description, empId, false);
            UpdateToProjDetail(empId, row.Amounts, v, x, flags, code, row.Description, "Perks",
                               false, temp);
            sumTotal += v;
            sumTaxable += x;
        }
    }

    // C. The perquisites' total.
    UpdateToProjection("T2-3", sumTotal, sumTaxable, "Perks", empId, false);
}

// Adds up the twelve months of the first record found for the employee in the year's table. Both
// outputs are overwritten, not added to, and become 0 when he has no record.
void GetMotorCarPerkValue(const std::string& empId, const MonthAmounts& /*monthly*/, double& total,
                          double& taxable) {
    double value = 0;
    db::Database& tds = *context().TdsDatabase;
    const std::string table = "MotarCar" + context().AssessmentYear;
    auto rs = tds.OpenRecordset("SELECT * FROM [" + table + "] WHERE Empid = ?", empId);
    if (!rs.Eof()) {
        // An empty code matches no code; an empty amount counts 0.
        auto code = [&](const std::string& column) {
            // 0 is a real code for usage, cubic, driver and owner, so a blank must not read as 0;
            // -99 matches none of the comparisons below.
            const vb::Variant& v = rs[column];
            return v.isNull() || v.isEmpty() ? -99.0 : v.toDouble();
        };
        // An amount by the run's one rule for the host's amounts.
        auto amount = [&](const std::string& column) {
            return StoredAmount(rs[column], tds, table, column);
        };
        for (int m = 1; m <= 12; ++m) {
            const std::string n = std::to_string(m);
            // A month not marked as used, or with the mark left Null, counts nothing even if
            // amounts are stored for it.
            if (!NZ(rs["MotarCarUsed_" + n], false).toBool()) continue;
            double fixed = 0, chauffeur = 0;
            const double reimbursed = amount("AmountReimb_" + n);
            const double usage = code("Usage_" + n);
            // Usage 1 with cubic 0 and driver 0 gives 2400 + 900; usage 2 with cubic 1 and another
            // driver code gives 600 + 0. A blank cubic code leaves the fixed part at 0.
            if (usage == 1 || usage == 2) {
                const double cubic = code("Cubic_" + n);
                if (cubic == 0) fixed = usage == 1 ? 2400 : 900;
                if (cubic == 1) fixed = usage == 1 ? 1800 : 600;
                chauffeur = code("Driver_" + n) == 0 ? 900 : 0;
            }
            const double other = amount("OtherCharges_" + n);
            const double owner = code("Owner_" + n);
            // Usage 0 is tested first, so the owner code has no effect on such a month. For the
            // other usages the owner chooses the formula: with 3300 from above, other charges of
            // 100 and 10000 reimbursed, owner 1 adds 10000 - 3400 = 6600 and owner 2 starts from
            // 10000 - 900 = 9100. A blank owner adds nothing.
            if (usage == 0)
                value += reimbursed + other;
            else if (owner == 0)
                value += CheckNegative(fixed + chauffeur + other);
            else if (owner == 1)
                value += reimbursed - CheckNegative(fixed + chauffeur + other);
            else if (owner == 2)
                value += CheckNegative(reimbursed - 900);
        }
    }
    total = value;
    taxable = value;
}

void ApplyHRAExemptionSplit(const std::string& empId) {
    db::Database& temp = *context().TempDatabase;
    // Must stay alive as long as `exemption` is used, since that pointer may lead into it.
    std::vector<MasterRow> scratch;
    const MasterRow* exemption = FirstMasterRow(MasterRowsOf(empId, scratch), "HRAExemption");
    // Only the first row of the code is summed. Without one the amount is 0, and the steps below
    // still run with it.
    const double amount = exemption ? MonthsTotal(*exemption) : 0;
    WithResults(empId, [&](EmployeeResults& results) { results.lowerRows("T2-1-1", amount); });
    // The same amount that is handed to lowerRows for T2-1-1 is booked here with a taxable part of
    // 0, so the two calls must keep using one figure.
    UpdateToProjection("T2-2-1", amount, 0, "HRA", empId, false);
    UpdateToProjDetail(empId, MonthAmounts{}, amount, 0, MonthFlags{}, "T2-2-1", "HRA", "ALLOWANCE",
                       true, temp);
}

}  // namespace tds
