#pragma once
// The challan register.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmChallans : public ui::Form {
  public:
    frmChallans();

    ui::CommandButton cmdClose{this, "cmdClose"};
};

}  // namespace tds
