#pragma once
// What finishes or annotates a projection run's results:
//  - the number of actual and projected months of each employee's year,
//    written into every line of his printable sheet NewProjection1;
//  - the on-spot deduction: step 1 keeps each employee's tax figures in
//    tbl_OnSpotTDS, step 2 spreads the rise caused by the on-spot payments of
//    the last payroll month so that it is deducted at once;
//  - explanatory notes per employee (tblTemp_ProjectionNotes).
#include <optional>
#include <string>

namespace tds {

// Per employee of ProjectionMaster: ActualMonth = ToMonth - FromMonth + 1 and
// ProjectedMonth = TillMonth - ToMonth on the April-to-March scale (a month
// below 4 counts 12 more; a Null TillMonth counts as 12). An employee who
// left before the year began (TillMonth 0) has no projected month. Each
// failing step shows the error's description and the routine goes on. A run
// gives each sheet line these months as it writes the line
// (ProjectedAndActualMonths), so this is for sheets written otherwise.
void UpdateProjectedActualMonths();

// On-spot step 1: empties tbl_OnSpotTDS and fills it from NewProjection1, one
// row per employee and ProjectedMonth: the tax liability (income tax,
// surcharge, education cess), the tax deducted, the balance, the balance per
// month and the number of projected months. One transaction; errors rise.
void TakeOnSpotSnapshot();

// On-spot step 2: for every employee of tbl_OnSpotTDS with at least one
// projected month, his sheet's per-month line becomes OnSpotMonthlyDeduction
// of his step-1 BalanceTax over BalanceMonth months, against the sheet's
// balance and per-month line, when that applies. An employee without the
// balance line directly followed by the per-month line is left as he is.
// Errors rise.
void AdjustOnSpotTDS();

// The month's deduction in on-spot mode, so that the tax the on-spot payments
// of the last payroll month added is deducted at once: one equal whole-rupee
// share of on-spot step 1's balance for each of `months` (both the share and
// share * months rounded half to even), plus all of the balance due now
// beyond those shares. A step-1 refund (a balance of 0 or less) spreads
// nothing, and the month never takes more than the balance due. Empty when
// the share is not below `plainMonthly`, the month's amount without the
// on-spot rule, which then stands. `months` is above 0.
std::optional<double> OnSpotMonthlyDeduction(double stepOneBalance, double months,
                                             double balanceDue, double plainMonthly);

// Adds one note for the employee to tblTemp_ProjectionNotes. Errors rise.
void AddProjectionNote(const std::string& empId, const std::string& group,
                       const std::string& notes);

}  // namespace tds
