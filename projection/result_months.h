#pragma once
// What finishes or annotates a projection run's results:
//  - the number of actual and projected months of each employee's year,
//    written into every line of his printable sheet NewProjection1;
//  - the on-spot deduction: step 1 keeps each employee's tax figures in
//    tbl_OnSpotTDS, step 2 spreads the rise caused by the on-spot payments of
//    the last payroll month so that it is deducted at once;
//  - explanatory notes per employee (tblTemp_ProjectionNotes).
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
// projected month, perMonth = BalanceTax / BalanceMonth and spread =
// perMonth * BalanceMonth (both rounded half to even to the rupee); when
// perMonth is below the sheet's per-month line, that line becomes the sheet's
// balance - spread + perMonth. An employee without the balance line directly
// followed by the per-month line is left as he is. Errors rise.
void AdjustOnSpotTDS();

// Adds one note for the employee to tblTemp_ProjectionNotes. Errors rise.
void AddProjectionNote(const std::string& empId, const std::string& group,
                       const std::string& notes);

}  // namespace tds
