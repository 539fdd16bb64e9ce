#pragma once
// "Employees Declaration": the employees of the host's filter, from which the
// user opens an employee's declarations, projection settings, rent-free
// accommodation, motor-car inputs and TDS refunds, the declarations of all
// employees at once, and the declaration report.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/record_list.h"

namespace tds {

class FrmDeclarationEmployeeList : public ui::Form {
  public:
    FrmDeclarationEmployeeList();
    // The employee filter of the list (the form of PassedEmpsFilter); empty for all.
    std::string prpALLEmpids;

    ui::EmployeeList EmployeeList1{this, "EmployeeList1"};
    ui::Label lblversion{this, "lblversion"};
    ui::CommandButton cmdShowDetails{this, "cmdShowDetails"};
    ui::CommandButton cmdShowAllDetails{this, "cmdShowAllDetails"};
    ui::CommandButton cmdPrint{this, "cmdPrint"};
    ui::CommandButton cmdProjectionSettings{this, "cmdProjectionSettings"};
    ui::CommandButton CmdRentFreeSettings{this, "CmdRentFreeSettings"};
    ui::CommandButton Command1{this, "Command1"};
    ui::CommandButton cmdShowTdsAdjustment{this, "cmdShowTdsAdjustment"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void formLoad();
    // The current row's field, "" for Null.
    std::string current(const char* field);
};

}  // namespace tds
