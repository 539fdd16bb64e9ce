#pragma once
// "Declaration Report": prints the stored declarations of employees chosen
// in the employee selection, all of them or only those where the declared
// and made amounts differ one way or the other.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmEmployeeDeclarationReport : public ui::Form {
  public:
    frmEmployeeDeclarationReport();

    ui::Label Label1{this, "Label1"};
    ui::ComboBox cmbdeclarationType{this, "cmbdeclarationType"};
    ui::CommandButton cmdPrint{this, "cmdPrint"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void print();
};

}  // namespace tds
