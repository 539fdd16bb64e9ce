#pragma once
// The projection run: the one entry through which windows and the host have
// the year's tax projected for the employees of PassedEmpsFilter.
#include "platform/ui/controls.h"
#include "platform/vb/variant.h"

namespace tds {

// Runs the projection for the employees of PassedEmpsFilter, writing its
// progress texts into `progressLabel`. True when the run went through to its
// end, false when ProjectionCancelled stopped it.
bool RunTaxProjection(bool reimbursementLimit, bool declaredInvestments, bool projectedCoverage,
                      bool previousEmployerIncome, ui::Label& progressLabel, bool onSpotFlag,
                      int onSpotMode);

// The host's way in: `lbl` must hold a label control (anything else fails with
// a type mismatch before the run starts); `isprojected` chooses projected
// (declared investments, reimbursement by limits) or actual figures.
void RunProjectionForESS(vb::Variant& lbl, bool& isprojected);

}  // namespace tds
