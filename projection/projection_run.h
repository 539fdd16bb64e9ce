#pragma once
// The projection run: the one entry through which windows and the host have
// the year's tax projected for the employees of PassedEmpsFilter. The run
// draws nothing: it hands its progress captions to the caller's receiver.
#include <vector>

#include "projection/run_progress.h"

namespace tds {
namespace db {
class Database;
}

// The choices of one run, the same for every employee of it.
struct ProjectionOptions {
    // Reimbursements exempt up to the bills actually raised ("Actual Bill");
    // false: up to their maximum limits ("Maximum Limit").
    bool reimbursementLimit = false;
    // Declarations taken at their declared amounts; false: at the actual ones.
    bool declaredInvestments = false;
    // The months after the last payroll month projected to the end of the
    // year; false: only the months paid count.
    bool projectedCoverage = false;
    // The income and tax of a previous employer brought in.
    bool previousEmployerIncome = false;
    // Both steps of an on-spot run carry the flag; the mode is the step (1
    // or 2) and acts only with the flag. An ordinary run: false, 0.
    bool onSpotFlag = false;
    int onSpotMode = 0;
    // The on-spot snapshot of an earlier run (tbl_OnSpotTDS) emptied first,
    // as the projection window does before an ordinary run.
    bool emptyOnSpotSnapshot = false;
    // A non-empty employee filter that matches nobody of the year's payroll
    // is a mistake of the caller's (the host's filter): the run keeps
    // nothing and says so. Else such a run projects nobody and goes through
    // (a window's one employee who was paid in no month of the year).
    bool nobodyIsAFailure = false;
};

// Runs the projection for the employees of PassedEmpsFilter, handing its
// captions to `progress`. True when the run went through to its end, false
// when ProjectionCancelled stopped it or when it failed.
//
// A run is whole or keeps nothing. Whatever fails inside it (core/
// run_watch.h) — a row a database refused, in any table of the three and in
// any step, an error a step traps and goes on from, an error raised to the
// run, a table or column of the host's that is missing, which is checked
// before the run writes anything — ends it with every table it writes as the
// last run that went through left it (the results, the on-spot table and
// the tblTdsInformation rows the payroll deducts from), and with one failure
// message (critical icon, ApplicationTitle) that names each employee, the
// payroll months, the table and its database and the database's reason,
// ending with kRunNotSavedText (kUnfinishedRunNotSavedText in a folder whose
// last run did not finish). An employee's failure does not stop the run
// at once: it goes on with the next employee so that every one is named. So
// does, with nobodyIsAFailure, a run whose non-empty employee filter matches
// nobody of the year's payroll. A run cancelled (ProjectionCancelled, set by
// a Cancel while the run yields to the message loop) keeps nothing of itself
// either: every table it writes stays as the last whole run left it, and it
// says so once (kRunCancelledText); a Cancel clicked in the run's last
// stretch, or while it finishes, counts until the results are kept. Only a
// database not handed over and a financial year not set raise, before the
// run starts.
//
// The tax information rows the payroll deducts from (tblTdsInformation) are
// written only by a run that projects the months to come (projectedCoverage):
// a run on the months paid alone (a computation looked at, the projection
// window's "Actual") makes its results and leaves those rows as the last
// projected run wrote them.
//
// A run writes two files, which cannot be committed as one: the results in
// the Temp DB, then the employees' tblTdsInformation rows in the company
// database. The Temp DB carries the mark of an unfinished run (the user
// version in its header, which is the component's) from the run's own commit
// until the company database has committed too. A run killed or refused by
// the disk between the two commits leaves that mark beside results the
// company database does not share; the mark stays until a run makes every
// employee's tax information again (projected, with an empty filter or one
// that leaves nobody of the payroll out), and a run for fewer, or on the
// months paid alone, says so (kUnfinishedRunRemainsText,
// kUnfinishedRunRemainsAfterActualText).
bool RunTaxProjection(const ProjectionOptions& options, const ProjectionProgress& progress);

// The steps of one run, each as RunTaxProjection runs it, the next only when
// the one before went through: the on-spot deduction's two. Whatever fails
// in any step keeps nothing of them all. True when the last step went
// through to its end.
bool RunTaxProjectionSteps(const std::vector<ProjectionOptions>& steps,
                           const ProjectionProgress& progress);

// Whether the Temp DB holds the results of a run that did not finish: its
// figures and the company database's may disagree until a run goes through.
bool projectionRunUnfinished(db::Database& temp);

// The last line of the message of a run that kept nothing.
inline constexpr const char* kRunNotSavedText =
    "Nothing of this projection run was saved: the projected figures and the tax information "
    "kept for the payroll are those of the last run that went through.";
// ... in a folder whose last run did not finish (projectionRunUnfinished).
inline constexpr const char* kUnfinishedRunNotSavedText =
    "Nothing of this projection run was saved: the projected figures are those of the last "
    "projection run, which did not finish, and the tax information kept for the payroll may "
    "disagree with them. Run the projection again for every employee.";

// What a cancelled run says, once, before what stands (kRunNotSavedText or
// kUnfinishedRunNotSavedText).
inline constexpr const char* kRunCancelledText =
    "The projection run was cancelled before it finished.";

// What a run for fewer than every employee says of a folder whose last run
// did not finish: the mark stays.
inline constexpr const char* kUnfinishedRunRemainsText =
    "The last projection run of every employee did not finish, and this run made the tax "
    "information again only for the employees it projected: the projected figures and the tax "
    "information kept for the payroll may still disagree for the others. Run the projection for "
    "every employee.";

// ... and what a run on the months paid alone says there: it makes no tax
// information, so the mark stays whoever it projected.
inline constexpr const char* kUnfinishedRunRemainsAfterActualText =
    "The last projection run of every employee did not finish, and this run, on the months "
    "paid alone, left the tax information kept for the payroll as it was: the projected figures "
    "and the tax information may still disagree. Run the projection for every employee with "
    "the months to come projected.";

// What a window or command says of such a folder, and the way out.
inline constexpr const char* kUnfinishedProjectionText =
    "The last projection run did not finish: the projected figures and the tax information "
    "kept for the payroll may disagree. Run the projection again.";

}  // namespace tds
