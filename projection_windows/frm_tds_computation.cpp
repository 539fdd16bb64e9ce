#include "projection_windows/frm_tds_computation.h"

#include "core/context.h"

namespace tds {

frmTDSComputation::frmTDSComputation() : Form("frmTDSComputation") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] {
        Caption("Qelvar Tolvana : TDS Computation Window - Assessment Year " +
                context().AssessmentYear);
    };
}

}  // namespace tds
