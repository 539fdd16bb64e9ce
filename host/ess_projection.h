#pragma once
// The host's way into the projection (TDSMain::ShowESSModule): one switch of
// the host turned into the run's choices, the progress shown in the host's
// own label.
#include "platform/vb/variant.h"

namespace tds {

// `lbl` must hold a label control (anything else fails with a type mismatch
// before the run starts); `isprojected` chooses projected figures (declared
// investments, reimbursements by their limits) or actual ones. The run's
// captions go into the label.
void RunProjectionForESS(vb::Variant& lbl, bool& isprojected);

}  // namespace tds
