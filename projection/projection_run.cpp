#include "projection/projection_run.h"

#include <memory>

#include "core/context.h"

namespace tds {

bool RunTaxProjection(bool reimbursementLimit, bool declaredInvestments, bool projectedCoverage,
                      bool previousEmployerIncome, ui::Label& progressLabel, bool onSpotFlag,
                      int onSpotMode) {
    // The computation steps are not built yet: a run clears the cancel
    // request and projects nobody.
    context().ProjectionCancelled = false;
    return true;
}

void RunProjectionForESS(vb::Variant& lbl, bool& isprojected) {
    if (!lbl.isObject()) throw vb::VbError(vb::kTypeMismatch);
    std::shared_ptr<vb::Object> object = lbl.toObject();
    if (!object) throw vb::VbError(vb::kObjectNotSet);
    auto label = std::dynamic_pointer_cast<ui::Label>(object);
    if (!label) throw vb::VbError(vb::kTypeMismatch);
    const bool projected = isprojected;
    RunTaxProjection(/*reimbursementLimit=*/!projected, /*declaredInvestments=*/projected,
                     /*projectedCoverage=*/projected, /*previousEmployerIncome=*/true, *label,
                     /*onSpotFlag=*/false, /*onSpotMode=*/0);
}

}  // namespace tds
