#pragma once
// The one-employee computation window.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmTDSComputation : public ui::Form {
  public:
    frmTDSComputation();

    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
