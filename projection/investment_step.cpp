/*
 * Walks one list of investment heads twice and records every positive result as a row of totals
 * and a detail row. The first pass starts from the employee's master rows and fills their months;
 * the second looks up one yearly amount per head and has no months to show. Neither pass looks at
 * what the other found, so a head can get rows from both. Errors are not caught here and rise to
 * the caller.
 */
#include "projection/investment_step.h"

#include <algorithm>

#include "core/context.h"
#include "core/value_helpers.h"
#include "heads/head_codes.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/head_exemptions.h"
#include "projection/month_filling.h"
#include "projection/result_rows.h"
#include "projection/run_tables.h"
#include "projection/valuations.h"

namespace tds {

void projInvestmentProc(const std::string& empId, bool declared) {
    db::Database& temp = *context().TempDatabase;
    const std::vector<std::string> heads = InvestmentHeadCodes(temp);

    // Pass 1: deducted through the payroll. The employee's savings rows are
    // read at once; each item takes the first row of its code.
    std::vector<MasterRow> savings = ReadMasterRows(temp, "T14-1-*", empId);
    for (const std::string& code : heads) {
        auto found = std::find_if(savings.begin(), savings.end(), [&](const MasterRow& r) {
            return vb::EqualsIgnoreCase(r.TblName, code);
        });
        if (found == savings.end()) continue;
        // Filled as a copy, so that savings stays as it was read.
        MasterRow row = *found;
        MonthFlags flags;
        // The filling starts at the last payroll month itself.
        FillWhenProjected(row, row.ToMonth, flags);
        // Taken after the filling so that projected months count in the totals. The inputs keep
        // only a pointer to it, so it has to outlive the call below.
        const MonthRow amounts = MonthRow::months(row.Amounts);
        HeadExemptionInputs in;
        in.HeadCode = NumericHeadCode(code);
        in.Amounts = &amounts;
        in.EmpId = empId;
        const HeadTotals totals = ReturnTotalAndTaxable(in);
        if (totals.Total > 0) {
            UpdateToProjection(code, totals.Total, totals.Taxable, row.Description, empId, false);
            UpdateToProjDetail(empId, row.Amounts, totals.Total, totals.Taxable, flags, code,
                               row.Description, "Investment", false, temp);
        }
    }

    // Pass 2: declared (or proved).
    for (const std::string& code : heads) {
        std::string description;
        double amount = GetDeclaredAmount(code, false, description, empId, declared);
        if (code == "T14-1-24") {
            std::string unused;
            const double purchase = amount;
            // The interest's own text goes to a throwaway string, or it would replace that of the
            // purchase. A purchase of 10000 with interest of 800 gives 10800.
            const double interest = GetDeclaredAmount("T6-4", false, unused, empId, declared);
            amount = purchase + interest;
            if (interest > 0)
                description = "NSC VIII(Purc(" + vb::NumberText(purchase) + " + Int(" +
                              vb::NumberText(interest) + " )";
        }
        if (declared) description += " (Declared)";
        // Copied once the NSC interest is in, so both figures include it. The housing principal
        // comes later and is added to each: 20000 and a principal of 50000 give 70000 twice.
        double taxable = amount;
        if (code == "T14-1-11") {
            double principal = 0, unusedInterest = 0;
            GetHousingLoanAmounts(empId, principal, unusedInterest);
            amount += principal;
            taxable += principal;
            if (description.empty()) description = "Purchase of a residential property";
        }
        if (amount > 0) {
            UpdateToProjection(code, amount, taxable, description, empId, false);
            UpdateToProjDetail(empId, MonthAmounts{}, amount, taxable, MonthFlags{}, code,
                               description, "Investment", false, temp);
        }
    }
}

}  // namespace tds
