#include "challans/frm_challans.h"

#include "core/context.h"

namespace tds {

frmChallans::frmChallans() : Form("frmChallans") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] { Caption("Challans"); };
}

}  // namespace tds
