#include "heads/frm_income_tax_settings.h"

#include "core/context.h"

namespace tds {

frmIncomeTaxSettings::frmIncomeTaxSettings() : Form("frmIncomeTaxSettings") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] { Caption("Income Tax Settings"); };
}

}  // namespace tds
