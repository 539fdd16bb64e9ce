/*
 * Turns the employee's T2-1-* master rows into paired result and detail rows, and leaves the
 * months of three heads in the shared engine state. Each row is projected, totalled by
 * ReturnTotalAndTaxable and, for two heads, given a taxable part of its own before both rows are
 * written. Voluntary retirement follows separately, as its amount comes from the declaration and
 * not from a master row.
 */
#include "projection/salary_step.h"

#include "core/value_helpers.h"
#include "heads/head_codes.h"
#include "platform/db/database.h"
#include "projection/declaration_lookups.h"
#include "projection/head_exemptions.h"
#include "projection/month_filling.h"
#include "projection/result_rows.h"

namespace tds {

void projSalaryProc(const std::string& empId, db::Database& database, bool declared) {
    ProjectionEngineState& state = engineState();
    // Cleared first, so that an employee without one of these heads does not keep the months of
    // the one before.
    state.SalaryMonths211 = {};
    state.SalaryMonths212 = {};
    state.SalaryMonths214 = {};
    std::string unused;
    for (MasterRow& row : ReadMasterRows(database, "T2-1-*", empId)) {
        MonthFlags flags;
        // Must come before the amounts are copied and totalled, so that projected months count in
        // both.
        FillWhenProjected(row, FirstMonthAfter(row.ToMonth), flags);
        const long code = NumericHeadCode(row.TblName);
        const MonthRow amounts = MonthRow::months(row.Amounts);
        HeadExemptionInputs in;
        in.HeadCode = code;
        in.Amounts = &amounts;
        in.EmpId = empId;
        const HeadTotals totals = ReturnTotalAndTaxable(in);
        double taxable = totals.Taxable;
        switch (code) {
            case 211:
                state.SalaryMonths211 = row.Amounts;
                break;
            case 212:
                state.SalaryMonths212 = row.Amounts;
                break;
            case 214:
                state.SalaryMonths214 = row.Amounts;
                break;
            case 2113:  // gratuity
                // Replaces the taxable part worked out above: a total of 300000 with 200000
                // declared tax-free leaves 100000.
                taxable = CheckNegative(vb::Variant(totals.Total -
                                                    GetDeclaredAmount("GR_TaxFree", false, unused,
                                                                      empId, declared)))
                              .toDouble();
                break;
            case 2110:  // leave encashment
                // Two exemptions are added up before the subtraction: 90000 less (30000 + 20000)
                // leaves 40000 taxable.
                taxable =
                    CheckNegative(vb::Variant(totals.Total -
                                              (GetProjectionMasterTotal("LeaveExemption", empId) +
                                               GetDeclaredAmount("Lea_EncasTaxFree", false, unused,
                                                                 empId, declared))))
                        .toDouble();
                break;
            default:
                break;
        }
        // A head with a zero total gets neither row, though its months may already be in the
        // engine state.
        if (totals.Total != 0) {
            UpdateToProjection(row.TblName, totals.Total, taxable, row.Description, empId, false);
            UpdateToProjDetail(empId, row.Amounts, totals.Total, taxable, flags, row.TblName,
                               row.Description, "Salary", false, database);
        }
    }
    // Voluntary retirement: exempt up to 500000.
    const double retirement = GetDeclaredAmount("VRetirement", false, unused, empId, declared);
    if (retirement > 0) {
        // 650000 gives 500000 exempt and 150000 taxable; 300000 is wholly exempt, yet its rows are
        // still written.
        const double exemption = GetMinValue({vb::Variant(retirement), vb::Variant(500000.0)});
        const double taxable = CheckNegative(vb::Variant(retirement - exemption)).toDouble();
        UpdateToProjection("T2-1-25", retirement, taxable, "Voluntary Payment", empId, false);
        // The declared sum has no split by month, so the detail row carries it in its totals only.
        UpdateToProjDetail(empId, MonthAmounts{}, retirement, taxable, MonthFlags{}, "T2-1-25",
                           "Voluntary Payment", "Salary", false, database);
    }
}

}  // namespace tds
