#pragma once
// The projection run: the one entry through which windows and the host have
// the year's tax projected for the employees of PassedEmpsFilter. The run
// draws nothing: it hands its progress captions to the caller's receiver.
#include "projection/run_progress.h"

namespace tds {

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
};

// Runs the projection for the employees of PassedEmpsFilter, handing its
// captions to `progress`. True when the run went through to its end, false
// when ProjectionCancelled stopped it. Errors of its steps reach the caller;
// a run that fails leaves the databases as they were before it.
bool RunTaxProjection(const ProjectionOptions& options, const ProjectionProgress& progress);

}  // namespace tds
