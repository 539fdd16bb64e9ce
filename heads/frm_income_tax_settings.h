#pragma once
// The income-tax settings window: every payroll head mapped to a head code for the year.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmIncomeTaxSettings : public ui::Form {
  public:
    frmIncomeTaxSettings();

    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
