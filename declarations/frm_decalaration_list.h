#pragma once
// "Declaration List": every declaration row of one employee, with New, Modify
// and Delete through the entry window, and two quick printouts of the
// employee's tax computation (as on date, projected).
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/record_list.h"

namespace tds {

class frmDecalarationList : public ui::Form {
  public:
    frmDecalarationList();

    std::string prpEmpid;

    ui::EmployeeList EmpList1{this, "EmpList1"};
    ui::CommandButton CmdNew{this, "CmdNew"};
    ui::CommandButton CmdModify{this, "CmdModify"};
    ui::CommandButton CmdDelete{this, "CmdDelete"};
    ui::CommandButton CmdClose{this, "CmdClose"};
    ui::CommandButton cmdQuickView{this, "cmdQuickView"};
    ui::Label lblCaption{this, "lblCaption"};
    ui::Menu mnuQuickView{this, "mnuQuickView"};
    ui::Menu mnuActualCompuatation{this, "mnuActualCompuatation", &mnuQuickView};
    ui::Menu mnuProjectedComputation{this, "mnuProjectedComputation", &mnuQuickView};

  private:
    void openRows();
    void UpdateListControl();
    void openEntry(const std::string& mode, const std::string& key);
    void quickPrintout(bool projected);

    std::string table_;
};

}  // namespace tds
