#include "declarations/frm_declaration_employee_list.h"

#include "core/context.h"

namespace tds {

FrmDeclarationEmployeeList::FrmDeclarationEmployeeList() : Form("FrmDeclarationEmployeeList") {
    cmdClose.Caption("Close");
    cmdClose.Cancel(true);
    cmdClose.onClick = [this] { Unload(); };
    onLoad = [this] { Caption("Employees Declarations"); };
}

}  // namespace tds
