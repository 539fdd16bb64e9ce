#include "return_support/frm_hard_copy.h"

#include "core/context.h"

namespace tds {

frmHardCopy::frmHardCopy() : Form("frmHardCopy") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] { Caption("Prepare Paper Return"); };
}

}  // namespace tds
