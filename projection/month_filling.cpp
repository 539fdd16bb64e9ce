/*
 * Projects the months of a head that have no amount yet, from the month after the last payroll to
 * the till month. FirstMonthAfter gives the start, FillWhenProjected decides by the coverage and
 * the single-update mark whether to fill, and FilterAmount does the filling. Amounts and flags are
 * changed in place, so totals have to be taken afterwards.
 */
#include "projection/month_filling.h"

#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Makes the year run upwards from April (4) to March (15), so that a range such as November to
// February becomes 11 to 14.
int financialPosition(int month) {
    return month < 4 ? month + 12 : month;
}

}  // namespace

void FilterAmount(MonthAmounts& amounts, double masterValue, int firstMonth,
                  const std::string& headCode, MonthFlags& flags, int tillMonth,
                  const std::string& state) {
    // Cleared before the early returns, so no flag of an earlier head survives when nothing is
    // filled.
    for (auto& f : flags) f.clear();
    if (masterValue <= 0) return;
    // A till month of 0 belongs to an employee who left before the year began:
    // there is nothing of the year to project for him.
    if (tillMonth == 0) return;
    // ShiftProjectionMasterMarchToFeb moves each month one column on, which puts February's amount
    // in column 3.
    const int februaryColumn = context().TdsMarchToFebSetting ? 3 : 2;
    const std::string upperState = vb::UCase(state);
    const bool professionalTaxState = upperState.empty() || upperState == "MAHARASHTRA";
    // A repeated attempt starts the range again; months filled before the failure are no longer 0
    // and keep their amount and their "P".
    for (int attempt = 1; attempt <= kStatementAttempts; ++attempt) {
        try {
            const int first = financialPosition(firstMonth);
            const int last = financialPosition(tillMonth);
            for (int position = first; position <= last; ++position) {
                const int m = position > 12 ? position - 12 : position;
                const size_t i = static_cast<size_t>(m - 1);
                if (amounts.at(i) == 0) {
                    const bool february300 = masterValue == 200 && m == februaryColumn &&
                                             headCode == "T2-5-3" && professionalTaxState;
                    amounts[i] = february300 ? 300 : masterValue;
                    flags[i] = "P";
                }
                if (m == tillMonth) break;
            }
            return;
        } catch (const std::exception& e) {
            showTrappedError(e, TrapSite{.procedure = "FilterAmount", .module = "Module2"}, 40);
        }
    }
}

// March must not lead to April: that is position 4, and the whole year would be walked again. A
// `toMonth` of 0, as read from Null, gives January.
int FirstMonthAfter(int toMonth) {
    if (toMonth == 12) return 1;
    if (toMonth == 3) return 3;
    return toMonth + 1;
}

void FillWhenProjected(MasterRow& row, int firstMonth, MonthFlags& flags) {
    // The head code is passed empty, so the 300 of February never applies on this path.
    if (engineState().ProjectedCoverage && !row.IsSingleUpdate)
        FilterAmount(row.Amounts, row.MasterValue, firstMonth, "", flags, row.TillMonth);
    else
        for (auto& f : flags) f.clear();
}

}  // namespace tds
