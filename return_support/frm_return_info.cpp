#include "return_support/frm_return_info.h"

#include "core/context.h"

namespace tds {

FrmReturnInfo::FrmReturnInfo() : Form("FrmReturnInfo") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] { Caption("Choose Quarter"); };
}

}  // namespace tds
