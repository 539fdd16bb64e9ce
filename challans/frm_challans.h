#pragma once
// The challan register: every challan of the assessment year with the part of
// its tax not yet distributed over employees and months; from it a challan is
// added, changed, deleted (with its details, in one transaction), printed as
// challan ITNS 281 or paid online.
#include <string>

#include "challans/challan_register.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/record_list.h"

namespace tds {

class frmChallans : public ui::Form {
  public:
    frmChallans();

    ui::RecordList EmpList1{this, "EmpList1"};
    ui::Label lblversion{this, "lblversion"};
    ui::CommandButton CmdNew{this, "CmdNew"};
    ui::CommandButton CmdModify{this, "CmdModify"};
    ui::CommandButton CmdDelete{this, "CmdDelete"};
    ui::CommandButton CmdClose{this, "CmdClose"};
    ui::CommandButton cmdPrint{this, "cmdPrint"};
    ui::CommandButton cmdOnlinePayment{this, "cmdOnlinePayment"};

  private:
    void formLoad();
    bool hasSelection();
    void refresh();
    void newClick();
    void modifyClick();
    void deleteClick();
    void printClick();
    db::Recordset register_;
};

}  // namespace tds
