#pragma once
// The paper-return window "Prepare Paper Return": the user picks a finished
// return text file and prints it; Print loads the file into the work tables
// and previews the report "rpt24Q", from which it is printed.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmHardCopy : public ui::Form {
  public:
    frmHardCopy();

    ui::Label Label1{this, "Label1"};
    ui::TextBox txtFileName{this, "txtFileName"};
    ui::CommandButton cmdShow{this, "cmdShow"};
    ui::CommandButton cmdPrint{this, "cmdPrint"};
    ui::CommandButton cmdClose{this, "cmdClose"};

  private:
    void showClick();
    void printClick();
};

}  // namespace tds
