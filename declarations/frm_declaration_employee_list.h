#pragma once
// The declaration employee list: the employees whose declarations can be opened.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class FrmDeclarationEmployeeList : public ui::Form {
  public:
    FrmDeclarationEmployeeList();
    // The employee filter of the list (the form of PassedEmpsFilter); empty for all.
    std::string prpALLEmpids;
    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
