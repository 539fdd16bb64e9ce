#include "host/ess_projection.h"

#include <memory>

#include "core/progress.h"
#include "platform/ui/controls.h"
#include "platform/vb/vb_error.h"
#include "projection/projection_run.h"

namespace tds {

void RunProjectionForESS(vb::Variant& lbl, bool& isprojected) {
    if (!lbl.isObject()) throw vb::VbError(vb::kTypeMismatch);
    std::shared_ptr<vb::Object> object = lbl.toObject();
    if (!object) throw vb::VbError(vb::kObjectNotSet);
    auto label = std::dynamic_pointer_cast<ui::Label>(object);
    if (!label) throw vb::VbError(vb::kTypeMismatch);
    const bool projected = isprojected;
    RunTaxProjection({.reimbursementLimit = !projected,
                      .declaredInvestments = projected,
                      .projectedCoverage = projected,
                      .previousEmployerIncome = true},
                     LabelProgress(*label));
}

}  // namespace tds
