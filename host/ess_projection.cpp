/*
 * Narrows the host's Variant down to a label control, then runs the tax projection with its
 * progress written to that label. Each check that fails throws through notALabel, so the run
 * starts only once a label is in hand.
 */
#include "host/ess_projection.h"

#include <memory>
#include <string>

#include "core/progress.h"
#include "platform/ui/controls.h"
#include "platform/vb/vb_error.h"
#include "projection/projection_run.h"

namespace tds {
namespace {

// What the host put in `lbl`, in words.
std::string heldValue(const vb::Variant& lbl) {
    if (lbl.isEmpty()) return "nothing (an empty Variant)";
    if (lbl.isNull()) return "Null";
    if (lbl.isObject()) {
        const std::shared_ptr<vb::Object> object = lbl.toObject();
        return object ? "a " + object->typeName() : "Nothing";
    }
    if (lbl.isString()) return "a text";
    if (lbl.isBoolean()) return "a Boolean";
    if (lbl.isDate()) return "a date";
    return "a number";
}

// A host that hands no label hears what it handed and what is wanted.
[[noreturn]] void notALabel(int number, const vb::Variant& lbl) {
    throw vb::VbError(number, vb::standardErrorDescription(number) +
                                  " (ShowESSModule's lbl holds " + heldValue(lbl) +
                                  ": it takes the label of the host's window that shows the "
                                  "run's progress, a tds::ui::Label, in the Variant)");
}

}  // namespace

void RunProjectionForESS(vb::Variant& lbl, bool& isprojected) {
    if (!lbl.isObject()) notALabel(vb::kTypeMismatch, lbl);
    // An object Variant can still hold Nothing, which gets kObjectNotSet; a value of the wrong
    // kind gets kTypeMismatch.
    std::shared_ptr<vb::Object> object = lbl.toObject();
    if (!object) notALabel(vb::kObjectNotSet, lbl);
    auto label = std::dynamic_pointer_cast<ui::Label>(object);
    if (!label) notALabel(vb::kTypeMismatch, lbl);
    const bool projected = isprojected;
    // With isprojected true, reimbursementLimit is false while declaredInvestments and
    // projectedCoverage are true; with false all three turn round. The other two choices are on
    // either way.
    RunTaxProjection({.reimbursementLimit = !projected,
                      .declaredInvestments = projected,
                      .projectedCoverage = projected,
                      .previousEmployerIncome = true,
                      .nobodyIsAFailure = true},
                     LabelProgress(*label));
}

}  // namespace tds
